#pragma once

#include "LauncherCore/CalendarLinks/Feeds/ZoneKey.h"
#include "SharedCore/CancellationToken.h"
#include "SharedCore/DateInterval.h"

#include <QFuture>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace vantory::FeedWork {

// One parse-and-expand job in flight for a link.
struct Work {
    // The running job: how to ask it to stop, and a future that finishes when it has ended, which
    // any number of callers may wait for.
    struct Task {
        CancellationToken cancellation;
        QFuture<void> finished;

        void cancel() const { cancellation.cancel(); }
    };

    // From the store's counter, incremented first: the first token is 1.
    qint64 token = 0;
    // The feed version the job expands; nothing for the first load of a cached body.
    std::optional<qint64> version;
    DateInterval horizon;
    ZoneKey zone;
    QTimeZone timeZone;
    // The Gregorian year of "now" in `timeZone` when the job started.
    int year = 0;
    // The link's owner when the job started.
    std::optional<QString> owner;
    Task task;
};

} // namespace vantory::FeedWork
