#pragma once

#include <QString>

#include <array>

namespace vantory {

// The areas of the log, declared here once. Their texts reach the journal as the VANTORY_CATEGORY
// field, where filters may select them, so a text never changes once released.
enum class LogCategory {
    appDelegate,
    calendarLinks,
    hotkeys,
    icsTimeZone,
    joinHistory,
    launcher,
    meetingNotifications,
    platformUsage,
    settings,
    statusItem,
    systemCalendar,
};

inline constexpr std::array allLogCategories{
    LogCategory::appDelegate,          LogCategory::calendarLinks,  LogCategory::hotkeys,
    LogCategory::icsTimeZone,          LogCategory::joinHistory,    LogCategory::launcher,
    LogCategory::meetingNotifications, LogCategory::platformUsage,  LogCategory::settings,
    LogCategory::statusItem,           LogCategory::systemCalendar,
};

// The category's text in the log ("CalendarLinks", "ics-timezone", ...).
QString rawValue(LogCategory category);

} // namespace vantory
