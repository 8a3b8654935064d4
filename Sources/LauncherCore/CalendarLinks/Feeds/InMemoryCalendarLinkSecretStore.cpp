/*
 * Holds addresses in a hash by id, with one mutex guarding both the hash and the failure switch.
 * Methods return copies taken under the lock, so a result stays valid after later changes.
 */
#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"

#include <QMutexLocker>

namespace vantory {

bool InMemoryCalendarLinkSecretStore::failsRemovals() const
{
    QMutexLocker lock(&mutex_);
    return removalsFail_;
}

void InMemoryCalendarLinkSecretStore::setFailsRemovals(bool fails)
{
    QMutexLocker lock(&mutex_);
    removalsFail_ = fails;
}

std::optional<Url> InMemoryCalendarLinkSecretStore::url(const Uuid& id)
{
    QMutexLocker lock(&mutex_);
    const auto found = urls_.constFind(id);
    if (found == urls_.cend())
        return std::nullopt;
    return *found;
}

std::optional<CalendarLinkSecretError> InMemoryCalendarLinkSecretStore::setURL(const Url& url, const Uuid& id)
{
    QMutexLocker lock(&mutex_);
    // Storing an id again replaces its earlier address.
    urls_.insert(id, url);
    return std::nullopt;
}

std::optional<CalendarLinkSecretError> InMemoryCalendarLinkSecretStore::removeURL(const Uuid& id)
{
    QMutexLocker lock(&mutex_);
    // Tested before the hash is touched, so a refused removal leaves the entry in place. With the
    // switch off, removing an unknown id succeeds too.
    if (removalsFail_)
        return CalendarLinkSecretError(RemovalFailed{});
    urls_.remove(id);
    return std::nullopt;
}

CalendarLinkSecretIDs InMemoryCalendarLinkSecretStore::allIDs()
{
    QMutexLocker lock(&mutex_);
    CalendarLinkSecretIDs result;
    for (auto it = urls_.cbegin(); it != urls_.cend(); ++it)
        result.ids.insert(it.key());
    return result;
}

} // namespace vantory
