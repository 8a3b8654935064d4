/*
 * Recovers the calendar from a meeting identifier, trying the link form first and the system form
 * second.
 */
#include "LauncherCore/Calendars/MeetingCalendarID.h"

#include "LauncherCore/Calendars/SystemCalendarEventID.h"
#include "SettingsCore/Record/CalendarLink.h"

namespace vantory::MeetingCalendarID {

std::optional<QString> of(QStringView meetingID)
{
    const QStringView linkPrefix(CalendarLink::calendarIDPrefix);
    if (meetingID.startsWith(linkPrefix)) {
        // The search starts behind the prefix; with no further colon, or nothing before it, the
        // system form is tried.
        const qsizetype colon = meetingID.indexOf(u':', linkPrefix.size());
        if (colon > linkPrefix.size())
            return meetingID.first(colon).toString();
    }
    if (const auto system = SystemCalendarEventID::parse(meetingID))
        return system->calendarIdentifier;
    return std::nullopt;
}

} // namespace vantory::MeetingCalendarID
