#pragma once

#include "LauncherCore/Panel/MeetingListEmptyState.h"

#include <QList>
#include <QString>

// What the meeting list says when it has nothing to list: the glyph, title, message and offers of
// each empty state.
namespace vantory::MeetingListEmptyStateText {

// What a button of an empty state does.
enum class Action { requestCalendarAccess, addCalendarLink, refresh, settings };

struct Button {
    QString title;
    Action action;
    friend bool operator==(const Button&, const Button&) = default;
};

// The name of the state's glyph ("calendar", "eye.slash", "calendar.badge.exclamationmark").
QString symbol(const MeetingListEmptyState& state);
QString title(const MeetingListEmptyState& state);
// For `noMeetings` the message names the days looked at: "today", "today or tomorrow" or "in the
// next N days".
QString message(const MeetingListEmptyState& state, qint64 daysAhead, bool includeEventsWithoutLinks);
// In order; the first is the prominent one, except for `noMeetings`, whose only button is plain.
QList<Button> buttons(const MeetingListEmptyState& state);

} // namespace vantory::MeetingListEmptyStateText
