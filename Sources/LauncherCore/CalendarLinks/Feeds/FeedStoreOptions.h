#pragma once

#include "LauncherCore/CalendarLinks/Diagnostics/ICSClock.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedDownload.h"
#include "SharedCore/Instant.h"
#include "SharedCore/SystemTimeZone.h"

#include <QString>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vantory {

// What a calendar-link feed store is made with.
struct FeedStoreOptions {
    using LogFunction = std::function<void(const QString&)>;

    // The folder of the body and status files; nothing keeps the feeds in memory only.
    std::optional<QString> cacheDirectory;
    // Where each link's address is read from.
    std::shared_ptr<CalendarLinkSecretStoring> secrets;
    // The store's notion of the current time, and the zone it uses when it starts work on its own
    // initiative (the system's, read at each use).
    std::function<Instant()> now = &Instant::now;
    std::function<QTimeZone()> calendarZone = &currentSystemTimeZone;
    // Time budgets of one expansion and one parse.
    ICSClock::Duration expansionTimeLimit = ICSOccurrenceExpander::defaultTimeLimit;
    ICSClock::Duration parseTimeLimit = std::chrono::seconds(3);
    // Called in a work task just before it waits for the gate; tests hold work with it.
    std::function<void()> beforeParse;
    ICSClock clock = ICSClock::suspending();
    // Where the store's log lines go; by default the error level of the "CalendarLinks" category.
    LogFunction log;
    // The time-outs of every feed request.
    FeedDownload::Timeouts timeouts;
};

} // namespace vantory
