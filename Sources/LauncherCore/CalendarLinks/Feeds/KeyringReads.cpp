#include "LauncherCore/CalendarLinks/Feeds/KeyringReads.h"

#include "LauncherCore/CalendarLinks/Feeds/KeyringWorkers.h"

namespace vantory {

KeyringReads::KeyringReads(std::shared_ptr<CalendarLinkSecretStoring> secrets) : secrets_(std::move(secrets))
{
}

QFuture<CalendarLinkSecretRead> KeyringReads::read(const Uuid& id)
{
    // Links are few: a look over all of them at each read costs less than a callback per read.
    running_.removeIf([](Running::iterator entry) { return entry->isFinished(); });
    if (const auto reading = running_.constFind(id); reading != running_.constEnd())
        return *reading;
    QFuture<CalendarLinkSecretRead> reading =
        KeyringWorkers::runAtOnce([secrets = secrets_, id] { return secrets->read(id, false); });
    running_.insert(id, reading);
    return reading;
}

} // namespace vantory
