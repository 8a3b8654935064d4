#pragma once

#include "SharedCore/Instant.h"

#include <QMap>
#include <QString>
#include <QtGlobal>

namespace vantory {

// Remembers which notifications were let through, by an opaque key, so each key passes once within
// its time to live, also across restarts (the owner persists `snapshotEntries` and seeds them back).
// The caller passes the current time. Not thread-safe: its one owner uses it on the GUI thread.
//
// After every call each entry is at most `ttl` seconds old at that call's `now` (an entry dated after
// `now`, left by a clock change, stays), and there are at most `maxEntries`, the most recent ones; on
// a tie at the cut the keys that sort last survive.
class NotificationDeduper {
public:
    using Entries = QMap<QString, Instant>;

    NotificationDeduper(double ttl, qsizetype maxEntries) : ttl_(ttl), maxEntries_(maxEntries) { }

    double ttl() const { return ttl_; }
    qsizetype maxEntries() const { return maxEntries_; }

    // True exactly when `key` is not remembered; it is then recorded at `now`. A remembered key keeps
    // its first time, so it is forgotten `ttl` after it was first let through.
    bool shouldSend(const QString& key, Instant now);
    // The remembered entries after forgetting those older than `ttl`.
    Entries snapshotEntries(Instant now);
    // Merges stored entries in, keeping the later time for a key known to both.
    void seed(const Entries& entries, Instant now);

private:
    void prune(Instant now);
    void pruneToMaxEntries();

    double ttl_;
    qsizetype maxEntries_;
    Entries entries_;
};

} // namespace vantory
