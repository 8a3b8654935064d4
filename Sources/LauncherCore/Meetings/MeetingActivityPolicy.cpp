/*
 * Answers two yes-or-no questions about a meeting by working out its phase and testing that. Both
 * go through one helper, so the same arguments are judged on the same phase.
 */
#include "LauncherCore/Meetings/MeetingActivityPolicy.h"

#include "LauncherCore/Meetings/MeetingPhase.h"

namespace vantory::MeetingActivityPolicy {

namespace {

MeetingPhase phase(const Meeting& meeting, Instant now, double endGrace, double currentVisibility)
{
    MeetingPhaseThresholds thresholds = MeetingPhaseThresholds::standard;
    // Changes a local copy, so the shared standard thresholds stay as they are.
    thresholds.endGrace = endGrace;
    thresholds.currentVisibility = currentVisibility;
    return MeetingPhases::of(meeting, now, thresholds);
}

} // namespace

bool isActive(const Meeting& meeting, Instant now, double endGrace, double currentVisibility)
{
    return isCurrent(phase(meeting, now, endGrace, currentVisibility));
}

bool isUpcomingOrActive(const Meeting& meeting, Instant now, double endGrace, double currentVisibility)
{
    return isUpcomingOrCurrent(phase(meeting, now, endGrace, currentVisibility));
}

} // namespace vantory::MeetingActivityPolicy
