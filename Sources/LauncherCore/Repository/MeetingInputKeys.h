#pragma once

#include "LauncherCore/Meetings/Meeting.h"

#include <QList>

#include <vector>

namespace vantory::MeetingDeduplication {

// The key hashes of an input meeting that both groupings need.
struct MeetingInputKeys {
    bool hasUID = false;
    size_t uid = 0; // of the external UID with the original occurrence date
    size_t timesAndLink = 0;

    // The keys of every meeting, by input index, read in one pass. Beyond a few thousand meetings
    // each visit to a meeting's fields waits for memory, so the pass asks for the meetings ahead
    // and the groupings go back to a meeting only to confirm a match.
    static std::vector<MeetingInputKeys> read(const QList<Meeting>& input);
};

} // namespace vantory::MeetingDeduplication
