/*
 * Classifies a meeting's start relative to a given moment and words the result for the card. The
 * constructor fixes kind and minutes once, so a later moment needs a new object.
 */
#include "LauncherCore/Reminders/ReminderCardStatus.h"

#include "LauncherCore/Meetings/MeetingCountdown.h"
#include "LauncherCore/Reminders/InAppMeetingNotificationPolicy.h"
#include "LauncherCore/Reminders/ReminderTime.h"

namespace vantory {

ReminderCardStatus::ReminderCardStatus(Instant startDate, Instant now)
{
    namespace Policy = InAppMeetingNotificationPolicy;
    // Compared in milliseconds, so the exact limit is no longer upcoming. When neither branch
    // applies, the member defaults stand: starting now, 0 minutes.
    if (ReminderTime::msecsBetween(now, startDate) > qint64(Policy::startingNowSeconds * 1000)) {
        kind_ = Kind::upcoming;
        minutes_ = MeetingCountdown::minutesUntilStart(startDate, now);
    } else if (Policy::hasStarted(startDate, now)) {
        kind_ = Kind::started;
        // Integer division drops the remainder: 150,000 ms after the start gives 2.
        minutes_ = ReminderTime::msecsBetween(startDate, now) / 60'000;
    }
}

QString ReminderCardStatus::text() const
{
    switch (kind_) {
    case Kind::upcoming:
        // 59 gives "In 59 min", 60 gives "In 1 hr" and 65 gives "In 1 hr 5 min".
        if (minutes_ < 60)
            return QStringLiteral("In %1 min").arg(minutes_);
        if (minutes_ % 60 != 0)
            return QStringLiteral("In %1 hr %2 min").arg(minutes_ / 60).arg(minutes_ % 60);
        return QStringLiteral("In %1 hr").arg(minutes_ / 60);
    case Kind::startingNow:
        return QStringLiteral("Starting now");
    case Kind::started:
        return QStringLiteral("Started %1 min ago").arg(minutes_);
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
