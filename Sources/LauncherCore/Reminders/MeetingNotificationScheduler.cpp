/*
 * Turns a meeting into a system notification request and recovers the meeting identifier from a
 * request's id. request settles the fire date first, because the id, the body and a redacted title
 * are made from it: the text describes the moment of showing, not of planning. meetingID takes the
 * id apart from the end, so the id layout and its parsing must change together.
 */
#include "LauncherCore/Reminders/MeetingNotificationScheduler.h"

#include "LauncherCore/Meetings/MeetingCountdown.h"
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"
#include "LauncherCore/Reminders/InAppMeetingNotificationPolicy.h"
#include "LauncherCore/Reminders/ReminderTime.h"

namespace vantory::MeetingNotificationScheduler {

QString body(Instant at, Instant startDate)
{
    namespace Policy = InAppMeetingNotificationPolicy;
    // Must come first: after the start the difference tested next is negative, so a meeting long
    // under way would read "Starts now".
    if (Policy::hasStarted(startDate, at))
        return QStringLiteral("Started");
    if (ReminderTime::msecsBetween(at, startDate) <= qint64(Policy::startingNowSeconds * 1000))
        return QStringLiteral("Starts now");
    // Rounded up: 31 s before the start gives 1, and 4 min 10 s gives 5.
    const qint64 minutes = MeetingCountdown::minutesUntilStart(startDate, at);
    if (minutes == 1)
        return QStringLiteral("Starts in 1 minute");
    return QStringLiteral("Starts in %1 minutes").arg(minutes);
}

MeetingNotificationRequest request(const Meeting& meeting, qint64 leadTimeMinutes, bool redactTitle,
                                   double fireDateOffset)
{
    // Start 10:00, lead 5 minutes and offset 60 s give 09:56, and therefore the body "Starts in 4
    // minutes".
    const Instant fireDate = ReminderTime::offset(ReminderTime::fireTime(meeting.startDate(), leadTimeMinutes),
                                                  ReminderTime::secondsToMSecs(fireDateOffset));
    return {
        // Concatenated, not QString::arg: a meeting identifier may itself contain "%1".
        .id = QString::fromUtf16(requestIDPrefix) + meeting.id() + u'-' + QString::number(leadTimeMinutes) + u'-'
              + QString::number(ReminderTime::wholeSecondsSince2001(fireDate)),
        .title = redactTitle ? InAppMeetingNotificationPolicy::redactedTitle(meeting.startDate(), fireDate)
                             : meeting.title(),
        .body = body(fireDate, meeting.startDate()),
        .fireDate = fireDate,
        .meetingID = meeting.id(),
    };
}

std::optional<QString> meetingID(QStringView requestID)
{
    const QStringView prefix(requestIDPrefix);
    if (!requestID.startsWith(prefix))
        return std::nullopt;
    QStringView rest = requestID.sliced(prefix.size());
    // Each of the two numbers reads back as an occurrence identifier's start does: "-", then a
    // count that is itself negative after a second "-" (a meeting identifier never ends in "-").
    for (int group = 0; group < 2; ++group) {
        const std::optional<MeetingOccurrenceID::Parsed> number = MeetingOccurrenceID::parse(rest);
        if (!number)
            return std::nullopt;
        // The first round drops the fire date and the second the lead time: "abc-5-300" becomes
        // "abc-5", then "abc".
        rest = rest.first(number->eventIdentifierLength);
    }
    if (rest.isEmpty())
        return std::nullopt;
    // Copied into a new string because `rest` only views the caller's characters.
    return rest.toString();
}

} // namespace vantory::MeetingNotificationScheduler
