/*
 * Sorts meetings at one instant into cards due now, system notifications for later, and lapsed
 * snoozes. plan looks up each meeting's reminder state and hands it to planPending or planSnoozed,
 * which append at most one entry per meeting to the shared result. The reminder book is only read,
 * so planning by itself does not mark a card as shown.
 */
#include "LauncherCore/Reminders/MeetingNotificationPlanner.h"

#include "LauncherCore/Reminders/InAppMeetingNotificationPolicy.h"
#include "LauncherCore/Reminders/MeetingNotificationScheduler.h"
#include "LauncherCore/Reminders/ReminderTime.h"

namespace vantory::MeetingNotificationPlanner {

namespace {

namespace Policy = InAppMeetingNotificationPolicy;

void planPending(const Meeting& meeting, Instant now, qint64 leadTimeMinutes, qint64 minAttendees, bool redactTitles,
                 double tolerance, std::optional<Instant> horizon, MeetingNotificationPlan& plan)
{
    // Comes before the card test because a meeting can end while its card is still due, such as a
    // 30 s meeting with lead time 0 and a tolerance of 60 s.
    if (meeting.endDate() <= now)
        return;
    const Instant fire = ReminderTime::fireTime(meeting.startDate(), leadTimeMinutes);
    // A fire time exactly at the horizon is left out; without a horizon there is no upper limit.
    if (horizon && fire >= *horizon)
        return;
    if (!Policy::isEligible(meeting, minAttendees))
        return;
    if (Policy::shouldPresent(meeting, now, leadTimeMinutes, minAttendees, tolerance)) {
        plan.cards.append({meeting, Policy::dedupeKey(meeting, leadTimeMinutes), false});
        return;
    }
    // Reached before the fire time and also after the tolerance has run out. Using the tolerance
    // as offset places the notification where the card's window closes: for a 10:00 start, 5
    // minutes of lead and 60 s, the card is due from 09:55 and the notification at 09:56.
    if (meeting.startDate() >= now)
        plan.fallbackRequests.append(
            MeetingNotificationScheduler::request(meeting, leadTimeMinutes, redactTitles, tolerance));
}

// Unlike planPending, applies neither the horizon nor the eligibility rules, so a snoozed meeting
// keeps its reminder even when those would exclude it.
void planSnoozed(const Meeting& meeting, Instant until, Instant now, qint64 leadTimeMinutes, bool redactTitles,
                 double tolerance, MeetingNotificationPlan& plan)
{
    // Tested before the snooze end, so a meeting that is over counts as lapsed even if its snooze
    // has run out too.
    if (meeting.endDate() <= now) {
        plan.lapsedSnoozeMeetingIDs.append(meeting.id());
        return;
    }
    if (now >= until) {
        plan.cards.append({meeting, Policy::snoozeDedupeKey(meeting.id(), until), true});
        return;
    }
    // A snooze reaching the meeting's end or beyond plans nothing yet; a plan made after that end
    // reports the lapse.
    if (until < meeting.endDate()) {
        // The offset that moves the request's fire date from the fire time to the snooze end + tolerance.
        const Instant fire = ReminderTime::fireTime(meeting.startDate(), leadTimeMinutes);
        // Start 10:00, lead 5 minutes, snooze until 10:02, tolerance 60 s: 420 + 60 = 480 s after
        // 09:55, which is 10:03.
        const double offset = double(ReminderTime::msecsBetween(fire, until)) / 1000.0 + tolerance;
        plan.fallbackRequests.append(
            MeetingNotificationScheduler::request(meeting, leadTimeMinutes, redactTitles, offset));
    }
}

} // namespace

Instant horizon(Instant now, const QTimeZone& zone)
{
    const QDate today = now.toDateTime(zone).date();
    const QDateTime startOfToday = today.startOfDay(zone);
    // startOfDay rather than a fixed 00:00, since a clock change can skip midnight and make the
    // day begin later.
    const QDateTime startOfTomorrow = today.addDays(1).startOfDay(zone);
    if (startOfTomorrow.isValid())
        return Instant::fromDateTime(startOfTomorrow);
    return Instant::fromDateTime(startOfToday).addSecs(86'400);
}

MeetingNotificationPlan plan(const QList<Meeting>& meetings, Instant now, qint64 leadTimeMinutes, qint64 minAttendees,
                             bool redactTitles, double tolerance, std::optional<Instant> horizon,
                             const MeetingReminderBook& reminders)
{
    MeetingNotificationPlan result;
    for (const Meeting& meeting : meetings) {
        const MeetingReminderState state = reminders.state(meeting.id());
        switch (state.kind()) {
        case MeetingReminderState::Kind::presented:
        case MeetingReminderState::Kind::finished:
            break;
        case MeetingReminderState::Kind::pending:
            planPending(meeting, now, leadTimeMinutes, minAttendees, redactTitles, tolerance, horizon, result);
            break;
        case MeetingReminderState::Kind::snoozed:
            // Relies on the snoozed kind always carrying its end time.
            planSnoozed(meeting, *state.snoozedUntil(), now, leadTimeMinutes, redactTitles, tolerance, result);
            break;
        }
    }
    return result;
}

} // namespace vantory::MeetingNotificationPlanner
