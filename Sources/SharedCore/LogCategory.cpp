/*
 * Maps each log category to its fixed text through one exhaustive switch, holding no state. The
 * texts are spelled out because they follow no single pattern: statusItem gives "statusitem",
 * while icsTimeZone gives "ics-timezone".
 */
#include "SharedCore/LogCategory.h"

namespace vantory {

QString rawValue(LogCategory category)
{
    // With no default label, compilers that check enum switches can report an enumerator added
    // without a text here.
    switch (category) {
    case LogCategory::appDelegate:
        return QStringLiteral("AppDelegate");
    case LogCategory::calendarLinks:
        return QStringLiteral("CalendarLinks");
    case LogCategory::hotkeys:
        return QStringLiteral("hotkeys");
    case LogCategory::icsTimeZone:
        return QStringLiteral("ics-timezone");
    case LogCategory::joinHistory:
        return QStringLiteral("joinHistory");
    case LogCategory::launcher:
        return QStringLiteral("launcher");
    case LogCategory::meetingNotifications:
        return QStringLiteral("meeting-notifications");
    case LogCategory::platformUsage:
        return QStringLiteral("platformUsage");
    case LogCategory::settings:
        return QStringLiteral("settings");
    case LogCategory::statusItem:
        return QStringLiteral("statusitem");
    case LogCategory::systemCalendar:
        return QStringLiteral("SystemCalendar");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
