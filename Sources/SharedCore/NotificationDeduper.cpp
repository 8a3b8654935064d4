/*
 * Keeps a map from key to the time it was let through, which both the send check and the restoring
 * of stored entries change. Each public call that touches the map first or last drops expired
 * entries; calls that can add entries then also cut the map to its limit.
 */
#include "SharedCore/NotificationDeduper.h"

#include "SharedCore/CodePointOrder.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace vantory {

void NotificationDeduper::prune(Instant now)
{
    entries_.removeIf([&](const auto& entry) {
        // Compared in milliseconds so an entry exactly `ttl` old stays and one a millisecond older goes.
        return double(entry.value().msecsTo(now)) > ttl_ * 1000.0;
    });
}

void NotificationDeduper::pruneToMaxEntries()
{
    // A negative limit counts as 0. With 5 entries and a limit of 3, the excess is 2, so the two
    // oldest go.
    const qsizetype excess = entries_.size() - std::max<qsizetype>(maxEntries_, 0);
    if (excess <= 0)
        return;
    QList<std::pair<Instant, QString>> byAge;
    byAge.reserve(entries_.size());
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
        byAge.append({it.value(), it.key()});
    std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return CodePointOrder::less(a.second, b.second);
    });
    for (qsizetype i = 0; i < excess; ++i)
        entries_.remove(byAge[i].second);
}

bool NotificationDeduper::shouldSend(const QString& key, Instant now)
{
    // Expiry runs before the lookup, so a key past its time to live passes again.
    prune(now);
    if (entries_.contains(key))
        return false;
    entries_.insert(key, now);
    // The new key can itself be cut, as with a limit of 0; the call still returns true.
    pruneToMaxEntries();
    return true;
}

NotificationDeduper::Entries NotificationDeduper::snapshotEntries(Instant now)
{
    prune(now);
    return entries_;
}

void NotificationDeduper::seed(const Entries& entries, Instant now)
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        auto existing = entries_.find(it.key());
        if (existing == entries_.end())
            entries_.insert(it.key(), it.value());
        else if (it.value() > existing.value())
            existing.value() = it.value();
    }
    prune(now);
    pruneToMaxEntries();
}

} // namespace vantory
