/*
 * Decides why the meeting list is empty: a missing calendar grant outranks hidden meetings, and
 * hidden meetings outrank having none at all.
 */
#include "LauncherCore/Panel/MeetingListEmptyState.h"

namespace vantory {

namespace {

using Kind = MeetingListEmptyState::Kind;

} // namespace

MeetingListEmptyState::MeetingListEmptyState(CalendarAccess access, qint64 hiddenCount, bool hasCalendarLinks)
    : kind_(Kind::noMeetings),
      count_(0)
{
    if (!hasCalendarLinks) {
        switch (access) {
        case CalendarAccess::notDetermined:
        case CalendarAccess::requesting:
        case CalendarAccess::writeOnly:
            kind_ = Kind::calendarNotGranted;
            return;
        case CalendarAccess::denied:
            kind_ = Kind::calendarDenied;
            return;
        case CalendarAccess::restricted:
            kind_ = Kind::calendarRestricted;
            return;
        case CalendarAccess::granted:
            break;
        }
    }
    // Zero or a negative count keeps noMeetings with count 0; granted access with 3 hidden gives
    // allHidden with 3.
    if (hiddenCount >= 1) {
        kind_ = Kind::allHidden;
        count_ = hiddenCount;
    }
}

} // namespace vantory
