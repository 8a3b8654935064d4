/*
 * Builds a timeline row, computing its id once from the meeting it takes over.
 */
#include "LauncherCore/Panel/TimelineEntry.h"

#include "LauncherCore/Panel/MeetingTimelineIdentity.h"

namespace vantory {

// id_ reads the member because the parameter is moved from by then, so meeting_ must stay declared
// before id_.
TimelineEntry::TimelineEntry(Meeting meeting, TimelineRowState state)
    : meeting_(std::move(meeting)),
      state_(state),
      id_(MeetingTimelineIdentity::occurrenceKey(meeting_))
{
}

} // namespace vantory
