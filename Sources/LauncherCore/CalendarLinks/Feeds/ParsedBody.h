#pragma once

#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantory::FeedWork {

// A feed body read into events.
struct ParsedBody {
    // X-WR-CALNAME and X-APPLE-CALENDAR-COLOR of the calendar ("#RRGGBB").
    std::optional<QString> calendarName;
    std::optional<QString> calendarColorHex;
    // In file order.
    QList<ICSEvent> events;

    friend bool operator==(const ParsedBody&, const ParsedBody&) = default;
};

} // namespace vantory::FeedWork
