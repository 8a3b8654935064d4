#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Panel/TimelineEntry.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QString>

#include <optional>

// The row state of each meeting of the timeline.
namespace vantory::MeetingTimelinePresentation {

// One entry per meeting, in the given order: `current` while just started or in progress, `past`
// once ended, and before the start `next` for the meeting whose id is `nextMeetingID` (every
// not-yet-started entry with that id) and `future` for the others. Standard phase thresholds.
QList<TimelineEntry> entries(const QList<Meeting>& meetings, const std::optional<QString>& nextMeetingID, Instant now);

// The timeline's entries for the meetings of a snapshot (MeetingTimelineIdentity::allSnapshotMeetings):
// sorted later-first, with `next` for the first meeting in chronological order that starts after now.
QList<TimelineEntry> timelineEntries(const QList<Meeting>& meetings, Instant now);

} // namespace vantory::MeetingTimelinePresentation
