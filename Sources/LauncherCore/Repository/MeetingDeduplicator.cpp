/*
 * Merges duplicate meetings in two passes over one store: first by UID, then by the fallback key
 * on the pool that the first pass returns. The shorter overload runs the same merge with a counter
 * it throws away.
 */
#include "LauncherCore/Repository/MeetingDeduplicator.h"

#include "LauncherCore/Repository/MeetingFallbackMerge.h"
#include "LauncherCore/Repository/MeetingUIDGrouping.h"

namespace vantory::MeetingDeduplicator {

QList<Meeting> merge(QList<Meeting> meetings, const QStringList& linkOrder,
                     const std::function<bool(const Meeting&)>& isShown, qint64& work)
{
    using namespace MeetingDeduplication;
    if (meetings.isEmpty())
        return {};
    MeetingCopyStore copies(std::move(meetings));
    MeetingCopyRanking ranking(copies, linkOrder, isShown, work);
    // The keys are read from the store because `meetings` has been moved from by now.
    const std::vector<MeetingInputKeys> keys = MeetingInputKeys::read(copies.input());
    MeetingPool pool = groupByUID(keys, copies, ranking, work);
    return mergePoolByFallbackKey(std::move(pool), keys, copies, ranking, work);
}

QList<Meeting> merge(QList<Meeting> meetings, const QStringList& linkOrder,
                     const std::function<bool(const Meeting&)>& isShown)
{
    qint64 work = 0;
    return merge(std::move(meetings), linkOrder, isShown, work);
}

} // namespace vantory::MeetingDeduplicator
