#pragma once

#include "LauncherCore/Repository/MeetingCopyRanking.h"

#include <optional>
#include <span>

namespace vantory::MeetingDeduplication {

// Merges copies of one meeting into the best of them: it keeps all its own fields, borrows a join
// link (with its platform) from the best copy that has one when it has none, and lists every other
// copy's id, and the ids those had absorbed, in `mergedCopyIDs`. A new meeting goes to `copies`
// only when something changed; none comes of no copies.
std::optional<Index> mergeIntoWinner(std::span<const Index> group, MeetingCopyRanking& ranking,
                                     MeetingCopyStore& copies);

} // namespace vantory::MeetingDeduplication
