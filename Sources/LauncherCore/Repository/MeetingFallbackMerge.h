#pragma once

#include "LauncherCore/Repository/MeetingCopyRanking.h"
#include "LauncherCore/Repository/MeetingInputKeys.h"
#include "LauncherCore/Repository/MeetingPoolEntry.h"

#include <QList>

#include <vector>

namespace vantory::MeetingDeduplication {

// The second grouping: the pool grouped by title key, start, end and join link, each group merged
// best first, an entry joining the first merge that holds none of its calendars yet. Returns the
// merge's result, taken out of `copies`.
QList<Meeting> mergePoolByFallbackKey(MeetingPool pool, const std::vector<MeetingInputKeys>& keys,
                                      MeetingCopyStore& copies, MeetingCopyRanking& ranking, qint64& work);

} // namespace vantory::MeetingDeduplication
