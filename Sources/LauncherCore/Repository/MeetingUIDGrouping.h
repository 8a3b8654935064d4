#pragma once

#include "LauncherCore/Repository/MeetingCopyRanking.h"
#include "LauncherCore/Repository/MeetingInputKeys.h"
#include "LauncherCore/Repository/MeetingPoolEntry.h"

#include <vector>

namespace vantory::MeetingDeduplication {

// The first grouping: the input meetings grouped by external UID and original occurrence date, each
// group merged. Returns the pool for the second grouping: what the groups merged into and every
// meeting without a UID or without another copy.
MeetingPool groupByUID(const std::vector<MeetingInputKeys>& keys, MeetingCopyStore& copies, MeetingCopyRanking& ranking,
                       qint64& work);

} // namespace vantory::MeetingDeduplication
