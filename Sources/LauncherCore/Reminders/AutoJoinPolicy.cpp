/*
 * Filters meetings through shouldJoin and the reminder book, keeps the one with the latest start
 * and collects the ids of all that passed. The book is only read here, so repeated calls give the
 * same answer until the caller records the considered ids.
 */
#include "LauncherCore/Reminders/AutoJoinPolicy.h"

#include "LauncherCore/Links/MeetingPlatforms.h"
#include "LauncherCore/Reminders/ReminderTime.h"

#include <QStringList>

#include <algorithm>

namespace vantory::AutoJoinPolicy {

bool shouldJoin(const Meeting& meeting, Instant now, double joinWindow)
{
    if (!meeting.url() || meeting.isAllDay())
        return false;
    const QString scheme = meeting.url()->scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return false;
    if (MeetingPlatforms::detect(*meeting.url()) == MeetingPlatform::unknown)
        return false;
    if (meeting.currentUserStatus() == MeetingParticipant::Status::declined)
        return false;
    const qint64 sinceStart = ReminderTime::msecsBetween(meeting.startDate(), now);
    // With a window of 120 s, a start 119.999 s ago passes and one exactly 120 s ago does not.
    return sinceStart >= 0 && double(sinceStart) / 1000.0 < joinWindow;
}

AutoJoinDecision decide(const QList<Meeting>& meetings, Instant now, const MeetingReminderBook& reminders,
                        double joinWindow)
{
    AutoJoinDecision decision;
    for (const Meeting& meeting : meetings) {
        if (!shouldJoin(meeting, now, joinWindow) || !reminders.allowsAutoJoin(meeting.id()))
            continue;
        const QSet<QString>& copies = meeting.mergedCopyIDs();
        // True for an empty set, so a meeting without merged copies depends on its own id alone.
        if (!std::all_of(copies.cbegin(), copies.cend(),
                         [&](const QString& id) { return reminders.allowsAutoJoin(id); }))
            continue;
        decision.consideredMeetingIDs.append(meeting.id());
        QStringList copyIDs(copies.cbegin(), copies.cend());
        // A QSet has no fixed iteration order; sorting lets equal inputs give decisions that
        // compare equal.
        copyIDs.sort();
        decision.consideredMeetingIDs.append(copyIDs);
        // Strictly later: of starts at 10:00, 10:01 and 10:01, the second meeting is chosen.
        if (!decision.meeting || meeting.startDate() > decision.meeting->startDate())
            decision.meeting = meeting;
    }
    return decision;
}

} // namespace vantory::AutoJoinPolicy
