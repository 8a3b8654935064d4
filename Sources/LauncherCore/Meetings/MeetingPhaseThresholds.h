#pragma once

namespace vantory {

// The durations, in seconds, that place a meeting in time (see MeetingPhase).
struct MeetingPhaseThresholds {
    // Before the start: `upcoming` from this far ahead.
    double menuBarLead = 3600;
    // Before the start: `imminent`, and joinable, from this far ahead.
    double joinLead = 600;
    // After the start: `justStarted` for this long...
    double currentVisibility = 900;
    // ...but no longer than this after the end.
    double endGrace = 300;

    static const MeetingPhaseThresholds standard;

    friend bool operator==(const MeetingPhaseThresholds&, const MeetingPhaseThresholds&) = default;
};

inline constexpr MeetingPhaseThresholds MeetingPhaseThresholds::standard{3600, 600, 900, 300};

} // namespace vantory
