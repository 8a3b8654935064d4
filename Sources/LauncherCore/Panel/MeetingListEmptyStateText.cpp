/*
 * Turns an empty state into the glyph name, title, message and buttons shown in place of the
 * meetings. Each function switches over the kind by itself and keeps nothing between calls, so a
 * new kind has to be handled in all four. noMeetings breaks out of each switch to the code below
 * it, which is also what a value outside the enumeration would reach.
 */
#include "LauncherCore/Panel/MeetingListEmptyStateText.h"

namespace vantory::MeetingListEmptyStateText {

using Kind = MeetingListEmptyState::Kind;

QString symbol(const MeetingListEmptyState& state)
{
    switch (state.kind()) {
    case Kind::calendarNotGranted:
    case Kind::calendarDenied:
    case Kind::calendarRestricted:
        return QStringLiteral("calendar.badge.exclamationmark");
    case Kind::allHidden:
        return QStringLiteral("eye.slash");
    case Kind::noMeetings:
        break;
    }
    return QStringLiteral("calendar");
}

QString title(const MeetingListEmptyState& state)
{
    switch (state.kind()) {
    case Kind::calendarNotGranted:
        return QStringLiteral("Calendar access needed");
    case Kind::calendarDenied:
        return QStringLiteral("Calendar access is off");
    case Kind::calendarRestricted:
        return QStringLiteral("Calendar access is restricted");
    case Kind::allHidden:
        return QStringLiteral("All meetings hidden");
    case Kind::noMeetings:
        break;
    }
    return QStringLiteral("No meetings");
}

QString message(const MeetingListEmptyState& state, qint64 daysAhead, bool includeEventsWithoutLinks)
{
    switch (state.kind()) {
    case Kind::calendarNotGranted:
        return QStringLiteral("Vantory needs to read your calendar to show meetings.");
    case Kind::calendarDenied:
        return QStringLiteral("Calendar access is turned off for Vantory.");
    case Kind::calendarRestricted:
        return restrictedAccessExplanation();
    case Kind::allHidden:
        // The singular has a sentence of its own because noun and verb both change: 1 gives "1
        // meeting is hidden", 2 gives "2 meetings are hidden".
        if (state.count() == 1)
            return QStringLiteral("1 meeting is hidden by you or by your filters. Change this in Settings \u203A "
                                  "Calendars.");
        return QString::number(state.count())
               + QStringLiteral(" meetings are hidden by you or by your filters. Change this in Settings \u203A "
                                "Calendars.");
    case Kind::noMeetings:
        break;
    }
    // The two extra parameters matter only from here on, since the other kinds have returned. With
    // 7 days and no events without links the text is "Nothing with a meeting link in the next 7
    // days."
    const QString subject =
        includeEventsWithoutLinks ? QStringLiteral("Nothing") : QStringLiteral("Nothing with a meeting link");
    QString range;
    // Zero and negative values both read as today, and 1 has its own wording, so the plural "days"
    // appears only from 2 up.
    if (daysAhead <= 0)
        range = QStringLiteral("today");
    else if (daysAhead == 1)
        range = QStringLiteral("today or tomorrow");
    else
        range = QStringLiteral("in the next %1 days").arg(daysAhead);
    return subject + u' ' + range + u'.';
}

QList<Button> buttons(const MeetingListEmptyState& state)
{
    const Button addLink{QStringLiteral("Add a calendar link\u2026"), Action::addCalendarLink};
    const Button refresh{QStringLiteral("Refresh"), Action::refresh};
    switch (state.kind()) {
    case Kind::calendarNotGranted:
        return {{QStringLiteral("Allow Calendar Access"), Action::requestCalendarAccess}, addLink};
    case Kind::calendarDenied:
        // The desktop has no settings page that turns calendar access back on, so there is no
        // button to open one.
        return {addLink, refresh};
    case Kind::calendarRestricted:
        return {addLink, refresh};
    case Kind::allHidden:
        return {{QStringLiteral("Settings"), Action::settings}, refresh};
    case Kind::noMeetings:
        break;
    }
    return {refresh};
}

} // namespace vantory::MeetingListEmptyStateText
