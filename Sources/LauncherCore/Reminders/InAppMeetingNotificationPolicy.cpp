/*
 * Works out from the times handed in when a reminder card is due, how long it stays and which
 * snoozes it offers. shouldPresent and dedupeKey derive the same fire time from start and lead
 * time, so moving the meeting changes both. snoozeChoices is the base of the snooze rules:
 * snoozeMinutes builds that list afresh and picks from it, through defaultSnoozeMinutes when no
 * length was requested.
 */
#include "LauncherCore/Reminders/InAppMeetingNotificationPolicy.h"

#include "LauncherCore/Meetings/MeetingCountdown.h"
#include "LauncherCore/Reminders/ReminderTime.h"

#include <algorithm>

namespace vantory::InAppMeetingNotificationPolicy {

namespace {

constexpr qint64 startingNowMSecs = qint64(startingNowSeconds * 1000);
constexpr qint64 startedMSecs = qint64(startedSeconds * 1000);

} // namespace

const QList<qint64>& quickSnoozeMinutes()
{
    static const QList<qint64> minutes{1, 2, 3, 4, 5};
    return minutes;
}

bool isEligible(const Meeting& meeting, qint64 minAttendees)
{
    if (minAttendees > 0 && meeting.attendeeCount() < minAttendees)
        return false;
    return !meeting.isAllDay();
}

bool shouldPresent(const Meeting& meeting, Instant now, qint64 leadTimeMinutes, qint64 minAttendees, double tolerance)
{
    if (!isEligible(meeting, minAttendees))
        return false;
    const Instant fire = ReminderTime::fireTime(meeting.startDate(), leadTimeMinutes);
    // The first test is needed because a fire time still ahead gives a negative difference, which
    // is below any positive tolerance. Start 10:00, lead 5 minutes, tolerance 60 s: due from
    // 09:55:00 until just before 09:56:00.
    return fire <= now && double(ReminderTime::msecsBetween(fire, now)) / 1000.0 < tolerance;
}

QString dedupeKey(const Meeting& meeting, qint64 leadTimeMinutes)
{
    const Instant fire = ReminderTime::fireTime(meeting.startDate(), leadTimeMinutes);
    // Concatenated, not QString::arg: a meeting identifier may itself contain "%1".
    return QStringLiteral("in-app-meeting-") + meeting.id() + u'-'
           + QString::number(ReminderTime::wholeSecondsSince2001(fire));
}

QString snoozeDedupeKey(const QString& meetingID, Instant until)
{
    // Built on the snooze end, so snoozing the same meeting again to another second gives a new
    // key and the card can return once more.
    return QStringLiteral("in-app-meeting-snooze-") + meetingID + u'-'
           + QString::number(ReminderTime::wholeSecondsSince2001(until));
}

Instant snoozeDate(Instant from, qint64 snoozeMinutes)
{
    return ReminderTime::offset(from, ReminderTime::minutesToMSecs(std::max<qint64>(snoozeMinutes, 0)));
}

Instant snoozeDate(Instant from, qint64 snoozeMinutes, Instant startDate)
{
    const Instant candidate = snoozeDate(from, snoozeMinutes);
    // The start caps the snooze only while it lies ahead of `from`. Five minutes from 09:58 end at
    // 10:00 for a 10:00 start, but at 10:03 for a 09:50 start.
    return startDate > from && startDate < candidate ? startDate : candidate;
}

std::optional<double> cardDisplayDuration(Instant startDate, Instant now, qint64 autoDismissAfterStartMinutes)
{
    const Instant end = ReminderTime::offset(startDate, ReminderTime::minutesToMSecs(autoDismissAfterStartMinutes));
    const double remaining = double(ReminderTime::msecsBetween(now, end)) / 1000.0;
    if (remaining <= 0)
        return std::nullopt;
    // The minimum can carry a card past the computed end: with 10 s remaining it still stays 60 s.
    return std::max(remaining, minimumCardDisplay);
}

bool hasStarted(Instant startDate, Instant at)
{
    return ReminderTime::msecsBetween(startDate, at) >= startedMSecs;
}

QString redactedTitle(Instant startDate, Instant at)
{
    return hasStarted(startDate, at) ? QStringLiteral("Meeting") : QStringLiteral("Upcoming meeting");
}

QList<qint64> snoozeChoices(Instant startDate, Instant now, qint64 preferredMinutes)
{
    // Also covers meetings already begun, whose difference is negative.
    if (ReminderTime::msecsBetween(now, startDate) <= startingNowMSecs)
        return {};
    // Rounded up, so 2 min 30 s before the start still allows 3 minutes; the snoozeDate overload
    // that takes the start cuts such a snooze short.
    const qint64 minutesLeft = MeetingCountdown::minutesUntilStart(startDate, now);
    QList<qint64> choices;
    const auto offer = [&](qint64 minutes) {
        // The duplicate test matters when the preferred length is also a quick one. Preferred 10
        // with 4 minutes left: 10 is dropped and 1 to 4 remain.
        if (minutes > 0 && minutes <= minutesLeft && !choices.contains(minutes))
            choices.append(minutes);
    };
    offer(preferredMinutes);
    for (qint64 minutes : quickSnoozeMinutes())
        offer(minutes);
    // defaultSnoozeMinutes takes the first choice as the shortest, and snoozeMinutes the last
    // fitting one as the longest; both rely on this order.
    std::sort(choices.begin(), choices.end());
    return choices;
}

std::optional<qint64> defaultSnoozeMinutes(const QList<qint64>& choices, qint64 preferredMinutes)
{
    if (choices.contains(preferredMinutes))
        return preferredMinutes;
    if (choices.isEmpty())
        return std::nullopt;
    return choices.first();
}

std::optional<qint64> snoozeMinutes(std::optional<qint64> requested, Instant startDate, Instant now,
                                    qint64 preferredMinutes)
{
    const QList<qint64> choices = snoozeChoices(startDate, now, preferredMinutes);
    if (!requested)
        return defaultSnoozeMinutes(choices, preferredMinutes);
    std::optional<qint64> fitting;
    for (qint64 choice : choices) {
        // Later matches replace earlier ones: a request for 7 among 1 to 5 and 10 gives 5, while a
        // request for 0 matches nothing.
        if (choice <= *requested)
            fitting = choice;
    }
    return fitting;
}

} // namespace vantory::InAppMeetingNotificationPolicy
