/*
 * Carries out the copy and calendar commands for one meeting, each doing nothing when it does not
 * apply.
 */
#include "Vantory/Components/MeetingActions.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vantory::MeetingActions {

void copyLink(const Meeting& meeting)
{
    if (!meeting.url())
        return;
    // setText replaces the whole content, other formats included.
    QGuiApplication::clipboard()->setText(meeting.url()->text());
}

bool canOpenInCalendar(const Meeting& meeting, const CalendarEventOpening* opener)
{
    // The null test has to come before the call through `opener`.
    return !meeting.isFromCalendarLink() && opener && opener->canOpen(meeting);
}

void openInCalendar(const Meeting& meeting, CalendarEventOpening* opener)
{
    // Asks again at the time of the click.
    if (canOpenInCalendar(meeting, opener))
        opener->open(meeting);
}

} // namespace vantory::MeetingActions
