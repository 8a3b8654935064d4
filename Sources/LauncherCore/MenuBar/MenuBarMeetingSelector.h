#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Meetings/MeetingPhaseThresholds.h"
#include "LauncherCore/MenuBar/MenuBarSelection.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QTimeZone>

#include <optional>

// Which meeting the status item shows and which one the join-next-meeting action opens. Ties
// between meetings go by chronological order (MeetingPhases::chronological, current locale).
namespace vantory::MenuBarMeetingSelector {

// The first just-started meeting, else the first upcoming or imminent one; never a meeting that is
// later, in progress or ended.
std::optional<Meeting> selectedMeeting(const QList<Meeting>& meetings, Instant now,
                                       const MeetingPhaseThresholds& thresholds);

// The selected-meeting rule applied to the meetings that can be joined now.
std::optional<Meeting> joinableMeeting(const QList<Meeting>& meetings, Instant now,
                                       const MeetingPhaseThresholds& thresholds);

// A joinable meeting wins, even over a just-started one without a link.
std::optional<MenuBarSelection> selection(const QList<Meeting>& meetings, Instant now,
                                          const MeetingPhaseThresholds& thresholds);

// Has a join link and is imminent or just started.
bool canJoin(const Meeting& meeting, Instant now, const MeetingPhaseThresholds& thresholds);

// Among the meetings that start today in `zone`: the joinable one, else the first with a link that
// starts after now. A meeting past its join window is not offered.
std::optional<Meeting> meetingToJoin(const QList<Meeting>& meetings, Instant now, const QTimeZone& zone,
                                     const MeetingPhaseThresholds& thresholds);

} // namespace vantory::MenuBarMeetingSelector
