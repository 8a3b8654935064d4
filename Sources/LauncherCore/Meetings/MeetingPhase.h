#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Meetings/MeetingPhaseThresholds.h"
#include "SharedCore/EnumText.h"
#include "SharedCore/Instant.h"

#include <QHashFunctions>
#include <QList>
#include <QLocale>

#include <array>
#include <optional>

namespace vantory {

// Where a meeting stands relative to now. Every decision about time goes through it.
enum class MeetingPhase {
    later, // starts further ahead than the menu-bar lead
    upcoming, // starts within the menu-bar lead, not yet within the join lead
    imminent, // starts within the join lead
    justStarted, // started, still within its current-visibility window
    inProgress, // started, past that window, not ended
    ended,
};

template <> struct EnumCases<MeetingPhase> {
    static constexpr std::array values{MeetingPhase::later,       MeetingPhase::upcoming,   MeetingPhase::imminent,
                                       MeetingPhase::justStarted, MeetingPhase::inProgress, MeetingPhase::ended};
};

constexpr bool isCurrent(MeetingPhase p)
{
    return p == MeetingPhase::justStarted;
}
constexpr bool isBeforeStart(MeetingPhase p)
{
    return p == MeetingPhase::later || p == MeetingPhase::upcoming || p == MeetingPhase::imminent;
}
constexpr bool isUpcomingOrCurrent(MeetingPhase p)
{
    return isBeforeStart(p) || p == MeetingPhase::justStarted;
}
constexpr bool isHappening(MeetingPhase p)
{
    return p == MeetingPhase::justStarted || p == MeetingPhase::inProgress;
}
constexpr bool isInJoinWindow(MeetingPhase p)
{
    return p == MeetingPhase::imminent || p == MeetingPhase::justStarted;
}
constexpr bool isShownInMenuBar(MeetingPhase p)
{
    return p == MeetingPhase::upcoming || p == MeetingPhase::imminent || p == MeetingPhase::justStarted;
}

inline size_t qHash(MeetingPhase phase, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(phase), seed);
}

namespace MeetingPhases {

// The phase of `meeting` at `now`. Boundaries: exactly `joinLead` ahead is `imminent`, exactly
// `menuBarLead` ahead is `upcoming`, the start instant is `justStarted`, and the end of the
// visibility window (the earlier of start + currentVisibility and end + endGrace) is no longer
// `justStarted`.
MeetingPhase of(const Meeting& meeting, Instant now, const MeetingPhaseThresholds& thresholds);

// Has a join link and is `imminent` or `justStarted`.
bool isJoinable(const Meeting& meeting, Instant now, const MeetingPhaseThresholds& thresholds);

// Stable sort by start, then title (case-insensitive collation in `locale`), then id in
// code-point order.
QList<Meeting> chronological(QList<Meeting> meetings, const QLocale& locale = QLocale());

// The first meeting, in chronological order, that starts strictly after `now`.
std::optional<Meeting> nextStarting(const QList<Meeting>& meetings, Instant now, const QLocale& locale = QLocale());

} // namespace MeetingPhases

} // namespace vantory
