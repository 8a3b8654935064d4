/*
 * Decides whether to offer the system calendar beside calendar links, and supplies the wording
 * that goes with each offer.
 */
#include "LauncherCore/Calendars/CalendarAccessHint.h"

namespace vantory::CalendarAccessHints {

std::optional<CalendarAccessHint> kind(CalendarAccess access, bool hasCalendarLinks, bool dismissed)
{
    if (!hasCalendarLinks || dismissed)
        return std::nullopt;
    switch (access) {
    case CalendarAccess::notDetermined:
    case CalendarAccess::writeOnly:
        return CalendarAccessHint::allowAccess;
    case CalendarAccess::denied:
        return CalendarAccessHint::openSystemSettings;
    // Nothing to offer: a request is already running, access is already there, or the calendar
    // service is unavailable, which neither button would change.
    case CalendarAccess::requesting:
    case CalendarAccess::granted:
    case CalendarAccess::restricted:
        break;
    }
    return std::nullopt;
}

QString question()
{
    return QStringLiteral("Also show meetings from your system calendar?");
}

QString buttonTitle(CalendarAccessHint hint)
{
    // Any hint other than `allowAccess` gets the settings title, so a new enum value needs its own
    // branch here.
    return hint == CalendarAccessHint::allowAccess ? QStringLiteral("Allow") : QStringLiteral("Open Settings");
}

QString dismissHelp()
{
    return QStringLiteral("Hide until Vantory quits");
}

} // namespace vantory::CalendarAccessHints
