#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Panel/TimelineRowState.h"

#include <QString>

namespace vantory {

// A meeting of the timeline with its row state.
class TimelineEntry {
public:
    TimelineEntry(Meeting meeting, TimelineRowState state);

    const Meeting& meeting() const { return meeting_; }
    TimelineRowState state() const { return state_; }
    // The meeting's occurrence key (MeetingTimelineIdentity::occurrenceKey), made once.
    const QString& id() const { return id_; }

    friend bool operator==(const TimelineEntry&, const TimelineEntry&) = default;

private:
    Meeting meeting_;
    TimelineRowState state_;
    QString id_;
};

} // namespace vantory
