/*
 * Gives each outcome the text that MeetingReminderState::toJson writes under "outcome"; since
 * those texts live on in saved records, a changed one would no longer match what was written
 * before.
 */
#include "LauncherCore/Reminders/MeetingReminderOutcome.h"

namespace vantory {

QString rawValue(MeetingReminderOutcome outcome)
{
    switch (outcome) {
    case MeetingReminderOutcome::joined:
        return QStringLiteral("joined");
    case MeetingReminderOutcome::autoJoined:
        return QStringLiteral("autoJoined");
    case MeetingReminderOutcome::openedDetail:
        return QStringLiteral("openedDetail");
    case MeetingReminderOutcome::closed:
        return QStringLiteral("closed");
    case MeetingReminderOutcome::expired:
        return QStringLiteral("expired");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
