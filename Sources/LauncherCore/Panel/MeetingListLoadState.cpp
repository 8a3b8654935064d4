/*
 * Moves the meeting list's load state from stage to stage, replacing the snapshot and the
 * refreshing flag together.
 */
#include "LauncherCore/Panel/MeetingListLoadState.h"

namespace vantory {

MeetingListLoadState MeetingListLoadState::loaded(MeetingSnapshot snapshot, bool isRefreshing)
{
    MeetingListLoadState state;
    state.snapshot_ = std::move(snapshot);
    state.isRefreshing_ = isRefreshing;
    return state;
}

void MeetingListLoadState::refreshStarted()
{
    // Without a snapshot the flag stays false, so the state still equals notLoaded.
    if (snapshot_)
        isRefreshing_ = true;
}

void MeetingListLoadState::refreshFinished(MeetingSnapshot snapshot)
{
    snapshot_ = std::move(snapshot);
    isRefreshing_ = false;
}

} // namespace vantory
