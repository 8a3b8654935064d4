#pragma once

#include "LauncherCore/Repository/MeetingSnapshot.h"

#include <optional>

namespace vantory {

// What the meeting list has: nothing yet, or the last published snapshot and whether a refresh
// is running. There is no way back to "not loaded", and no state of its own for a first load.
class MeetingListLoadState {
public:
    // notLoaded
    MeetingListLoadState() = default;
    static MeetingListLoadState notLoaded() { return {}; }
    static MeetingListLoadState loaded(MeetingSnapshot snapshot, bool isRefreshing);

    // The snapshot when loaded.
    const std::optional<MeetingSnapshot>& snapshot() const { return snapshot_; }
    bool hasLoaded() const { return snapshot_.has_value(); }
    bool isRefreshing() const { return isRefreshing_; }

    // A loaded state starts refreshing; notLoaded stays as it is.
    void refreshStarted();
    // Loaded with `snapshot`, not refreshing, whatever the state was.
    void refreshFinished(MeetingSnapshot snapshot);

    friend bool operator==(const MeetingListLoadState&, const MeetingListLoadState&) = default;

private:
    std::optional<MeetingSnapshot> snapshot_;
    bool isRefreshing_ = false; // only ever true while loaded
};

} // namespace vantory
