/*
 * Translates the raw status number of a calendar store into the application's permission enum, and
 * the enum into text for logs and for the user.
 */
#include "LauncherCore/Calendars/CalendarAccess.h"

namespace vantory {

CalendarAccess calendarAccess(int status)
{
    switch (status) {
    case CalendarAuthorizationStatus::notDetermined:
        return CalendarAccess::notDetermined;
    case CalendarAuthorizationStatus::restricted:
        return CalendarAccess::restricted;
    case CalendarAuthorizationStatus::denied:
        return CalendarAccess::denied;
    case CalendarAuthorizationStatus::fullAccess:
        return CalendarAccess::granted;
    case CalendarAuthorizationStatus::writeOnly:
        return CalendarAccess::writeOnly;
    // An unknown number must not open anything up: denied fails both `canReadEvents` and
    // `canRequest`, so no events are read and no request is started.
    default:
        return CalendarAccess::denied;
    }
}

QString rawValue(CalendarAccess access)
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added value.
    switch (access) {
    case CalendarAccess::notDetermined:
        return QStringLiteral("notDetermined");
    case CalendarAccess::requesting:
        return QStringLiteral("requesting");
    case CalendarAccess::granted:
        return QStringLiteral("granted");
    case CalendarAccess::writeOnly:
        return QStringLiteral("writeOnly");
    case CalendarAccess::denied:
        return QStringLiteral("denied");
    case CalendarAccess::restricted:
        return QStringLiteral("restricted");
    }
    // Reached only if `access` holds a number outside the enum, which callers must not pass.
    Q_UNREACHABLE();
    return {};
}

QString restrictedAccessExplanation()
{
    return QStringLiteral("The desktop's calendar service is not running, so Vantory can't read your calendars. Use "
                          "refresh once it runs.");
}

} // namespace vantory
