/*
 * Chooses the meeting for the menu bar and the one that a join action opens. selectedMeeting holds
 * the basic rule, and joinableMeeting applies it to a list already narrowed by canJoin. selection
 * tries the joinable meeting first and falls back to the basic rule, while meetingToJoin first
 * restricts the list to today's starts.
 */
#include "LauncherCore/MenuBar/MenuBarMeetingSelector.h"

#include "LauncherCore/Meetings/MeetingPhase.h"

namespace vantory::MenuBarMeetingSelector {

namespace {

template <typename Keep> QList<Meeting> filtered(const QList<Meeting>& meetings, Keep keep)
{
    QList<Meeting> kept;
    for (const Meeting& meeting : meetings) {
        if (keep(meeting))
            kept.append(meeting);
    }
    return kept;
}

} // namespace

std::optional<Meeting> selectedMeeting(const QList<Meeting>& meetings, Instant now,
                                       const MeetingPhaseThresholds& thresholds)
{
    const QList<Meeting> ordered = MeetingPhases::chronological(meetings);
    const Meeting* firstShown = nullptr;
    for (const Meeting& meeting : ordered) {
        const MeetingPhase phase = MeetingPhases::of(meeting, now, thresholds);
        // The order is by start, so of two just-started meetings the earlier one wins. A current
        // meeting returns at once, which leaves only upcoming and imminent ones for firstShown.
        if (isCurrent(phase))
            return meeting;
        if (!firstShown && isShownInMenuBar(phase))
            firstShown = &meeting;
    }
    return firstShown ? std::optional(*firstShown) : std::nullopt;
}

std::optional<Meeting> joinableMeeting(const QList<Meeting>& meetings, Instant now,
                                       const MeetingPhaseThresholds& thresholds)
{
    return selectedMeeting(
        filtered(meetings, [&](const Meeting& meeting) { return canJoin(meeting, now, thresholds); }), now, thresholds);
}

std::optional<MenuBarSelection> selection(const QList<Meeting>& meetings, Instant now,
                                          const MeetingPhaseThresholds& thresholds)
{
    // By default at 10:00, a meeting with a link that starts at 10:08 beats one without a link
    // that started at 9:55.
    if (std::optional<Meeting> joinable = joinableMeeting(meetings, now, thresholds))
        return MenuBarSelection{std::move(*joinable), true};
    if (std::optional<Meeting> selected = selectedMeeting(meetings, now, thresholds))
        return MenuBarSelection{std::move(*selected), false};
    return std::nullopt;
}

bool canJoin(const Meeting& meeting, Instant now, const MeetingPhaseThresholds& thresholds)
{
    return MeetingPhases::isJoinable(meeting, now, thresholds);
}

std::optional<Meeting> meetingToJoin(const QList<Meeting>& meetings, Instant now, const QTimeZone& zone,
                                     const MeetingPhaseThresholds& thresholds)
{
    const QDate today = now.toDateTime(zone).date();
    // Both dates are taken in the same zone. At 23:55 a meeting that starts at 00:03 is left out,
    // though it is already imminent by default.
    const QList<Meeting> startingToday = filtered(
        meetings, [&](const Meeting& meeting) { return meeting.startDate().toDateTime(zone).date() == today; });
    if (std::optional<Meeting> joinable = joinableMeeting(startingToday, now, thresholds))
        return joinable;
    // No lead time limits this fallback: with nothing joinable now, a meeting with a link three
    // hours ahead is still found if it starts today.
    return MeetingPhases::nextStarting(
        filtered(startingToday, [](const Meeting& meeting) { return meeting.url().has_value(); }), now);
}

} // namespace vantory::MenuBarMeetingSelector
