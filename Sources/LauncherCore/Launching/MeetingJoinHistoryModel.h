#pragma once

#include "LauncherCore/Launching/MeetingJoinHistory.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "SharedCore/Instant.h"
#include "SharedCore/KeyValueStore.h"

namespace vantory {

// The process's join history: loaded and pruned once at start-up, saved after every join.
// Used on the GUI thread only.
class MeetingJoinHistoryModel {
public:
    // `defaults` must outlive the model. Writes back at once only when pruning changed what was
    // stored.
    MeetingJoinHistoryModel(KeyValueStore& defaults, Instant now);

    const MeetingJoinHistory& history() const { return history_; }

    // Records and saves, also when the meeting has no title key (the pruning still counts).
    void recordJoin(const Meeting& meeting, Instant date);
    int joinCount(const Meeting& meeting, Instant now) const { return history_.count(meeting, now); }

private:
    void save();

    MeetingJoinHistory history_;
    KeyValueStore& defaults_;
};

} // namespace vantory
