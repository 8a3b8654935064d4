#include "LauncherCore/Calendars/MeetingCalendarID.h"

#include "SettingsCore/Record/CalendarLink.h"

namespace vantory::MeetingCalendarID {

std::optional<QString> of(QStringView meetingID)
{
    const QStringView linkPrefix(CalendarLink::calendarIDPrefix);
    if (meetingID.startsWith(linkPrefix)) {
        const qsizetype colon = meetingID.indexOf(u':', linkPrefix.size());
        if (colon > linkPrefix.size())
            return meetingID.first(colon).toString();
    }
    const qsizetype slash = meetingID.indexOf(u'/');
    if (slash > 0 && slash + 1 < meetingID.size())
        return meetingID.first(slash).toString();
    return std::nullopt;
}

} // namespace vantory::MeetingCalendarID
