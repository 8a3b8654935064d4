#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Reminders/MeetingNotificationPlan.h"
#include "LauncherCore/Reminders/MeetingReminderBook.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QTimeZone>
#include <QtGlobal>

#include <optional>

// Decides, for one instant, which reminder cards are due and which system notifications stand in
// for the cards still to come. Pure: the same inputs give the same plan.
namespace vantory::MeetingNotificationPlanner {

// The next local midnight after `now` in `zone`: the start of the following day. Where that day
// has no start (a zone that skipped a whole date), the start of today plus 24 hours.
Instant horizon(Instant now, const QTimeZone& zone);

// For each meeting, by its state in `reminders` (pending when absent):
// - presented or finished: nothing;
// - pending: nothing once ended, when the fire time (start − lead time) is at or after `horizon`, or
//   with too few attendees (a minimum of 1 or more); a card while fire time <= now < fire time +
//   tolerance; else, when it has not started, a system notification firing at fire time +
//   tolerance; all-day meetings get neither;
// - snoozed: a lapse once ended; a card from the snooze end on; else a system notification firing
//   at the snooze end + tolerance when the snooze ends before the meeting does.
MeetingNotificationPlan plan(const QList<Meeting>& meetings, Instant now, qint64 leadTimeMinutes, qint64 minAttendees,
                             bool redactTitles, double tolerance, std::optional<Instant> horizon,
                             const MeetingReminderBook& reminders);

} // namespace vantory::MeetingNotificationPlanner
