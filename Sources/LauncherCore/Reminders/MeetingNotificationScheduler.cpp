#include "LauncherCore/Reminders/MeetingNotificationScheduler.h"

#include "LauncherCore/Meetings/MeetingCountdown.h"
#include "LauncherCore/Reminders/InAppMeetingNotificationPolicy.h"
#include "LauncherCore/Reminders/ReminderTime.h"

namespace vantory::MeetingNotificationScheduler {

QString body(Instant at, Instant startDate)
{
    namespace Policy = InAppMeetingNotificationPolicy;
    if (Policy::hasStarted(startDate, at))
        return QStringLiteral("Started");
    if (ReminderTime::msecsBetween(at, startDate) <= qint64(Policy::startingNowSeconds * 1000))
        return QStringLiteral("Starts now");
    const qint64 minutes = MeetingCountdown::minutesUntilStart(startDate, at);
    if (minutes == 1)
        return QStringLiteral("Starts in 1 minute");
    return QStringLiteral("Starts in %1 minutes").arg(minutes);
}

MeetingNotificationRequest request(const Meeting& meeting, qint64 leadTimeMinutes, bool redactTitle,
                                   double fireDateOffset)
{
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

} // namespace vantory::MeetingNotificationScheduler
