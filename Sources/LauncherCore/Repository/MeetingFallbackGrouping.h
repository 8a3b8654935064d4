#pragma once

#include "LauncherCore/Repository/MeetingCopyGroups.h"
#include "LauncherCore/Repository/MeetingInputKeys.h"
#include "LauncherCore/Repository/MeetingPoolEntry.h"

#include <vector>

namespace vantory::MeetingDeduplication {

// The pool grouped by title key, start, end and join link, the groups numbered by their first entry
// in the pool; the members are positions in the pool.
MeetingCopyGroups groupPoolByFallbackKey(const MeetingPool& pool, const std::vector<MeetingInputKeys>& keys,
                                         const MeetingCopyStore& copies);

} // namespace vantory::MeetingDeduplication
