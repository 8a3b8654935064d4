#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "SharedCore/Instant.h"

// Shorthand phase tests for the meeting list, with the standard leads of 3600 and 600 seconds.
namespace vantory::MeetingActivityPolicy {

inline constexpr double defaultEndGrace = 300;
inline constexpr double defaultCurrentVisibility = 900;

// The meeting is `justStarted`.
bool isActive(const Meeting& meeting, Instant now, double endGrace = defaultEndGrace,
              double currentVisibility = defaultCurrentVisibility);
// The meeting has not started yet or is `justStarted`.
bool isUpcomingOrActive(const Meeting& meeting, Instant now, double endGrace = defaultEndGrace,
                        double currentVisibility = defaultCurrentVisibility);

} // namespace vantory::MeetingActivityPolicy
