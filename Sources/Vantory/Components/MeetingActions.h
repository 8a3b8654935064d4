#pragma once

#include "LauncherCore/Calendars/CalendarEventOpening.h"
#include "LauncherCore/Meetings/Meeting.h"

// The two meeting commands that need nobody's help: copying the join link and showing the event
// in the calendar application.
namespace vantory::MeetingActions {

// Replaces everything on the clipboard with the link's text alone; nothing without a link.
void copyLink(const Meeting& meeting);

// Whether "Open in Calendar" is offered: the meeting is not from a calendar link and `opener`
// (none: no calendar application) can show its event.
bool canOpenInCalendar(const Meeting& meeting, const CalendarEventOpening* opener);
void openInCalendar(const Meeting& meeting, CalendarEventOpening* opener);

} // namespace vantory::MeetingActions
