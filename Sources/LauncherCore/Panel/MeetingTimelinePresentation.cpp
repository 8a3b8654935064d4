/*
 * Turns meetings into timeline rows. timelineEntries sorts a copy later-first, finds the next
 * meeting to start, and passes both to entries, which sets each row's state from the meeting's
 * phase. One `now` serves both steps, so the choice of the next meeting and the phases refer to
 * the same moment.
 */
#include "LauncherCore/Panel/MeetingTimelinePresentation.h"

#include "LauncherCore/Meetings/MeetingPhase.h"
#include "LauncherCore/Panel/MeetingTimelineItemBuilder.h"

#include <algorithm>

namespace vantory::MeetingTimelinePresentation {

QList<TimelineEntry> entries(const QList<Meeting>& meetings, const std::optional<QString>& nextMeetingID, Instant now)
{
    QList<TimelineEntry> result;
    result.reserve(meetings.size());
    for (const Meeting& meeting : meetings) {
        const MeetingPhase phase = MeetingPhases::of(meeting, now, MeetingPhaseThresholds::standard);
        TimelineRowState state = TimelineRowState::past;
        // The id counts only before the start: if nextMeetingID names a meeting already under way
        // or over, that row still becomes current or past.
        if (isBeforeStart(phase))
            state = nextMeetingID && *nextMeetingID == meeting.id() ? TimelineRowState::next : TimelineRowState::future;
        else if (isHappening(phase))
            state = TimelineRowState::current;
        result.append(TimelineEntry(meeting, state));
    }
    return result;
}

QList<TimelineEntry> timelineEntries(const QList<Meeting>& meetings, Instant now)
{
    QList<Meeting> sorted = meetings;
    const TimelineTitleOrder titles;
    // Stable, so meetings the comparison treats as equal keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(), [&titles](const Meeting& a, const Meeting& b) {
        return MeetingTimelineItemBuilder::isOrderedLaterFirst(a, b, titles);
    });
    const std::optional<Meeting> next = MeetingPhases::nextStarting(sorted, now);
    return entries(sorted, next ? std::optional(next->id()) : std::nullopt, now);
}

} // namespace vantory::MeetingTimelinePresentation
