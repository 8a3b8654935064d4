/*
 * Sorts input indices into two routes: meetings without a UID enter the pool at once, the rest are
 * grouped by UID and occurrence date. A group of one is pooled unchanged; a larger one goes to
 * MeetingUIDGroupMerge, which is given the same pool.
 */
#include "LauncherCore/Repository/MeetingUIDGrouping.h"

#include "LauncherCore/Repository/MeetingCopyGroups.h"
#include "LauncherCore/Repository/MeetingUIDGroupMerge.h"

#include <span>

namespace vantory::MeetingDeduplication {

MeetingPool groupByUID(const std::vector<MeetingInputKeys>& keys, MeetingCopyStore& copies, MeetingCopyRanking& ranking,
                       qint64& work)
{
    const QList<Meeting>& input = copies.input();
    MeetingPool pool;
    QList<Index> withUID;
    withUID.reserve(input.size());
    pool.reserve(input.size());
    // `keys` must run parallel to the input, since one index reads both.
    for (Index i = 0; i < input.size(); ++i) {
        if (keys[size_t(i)].hasUID)
            withUID.append(i);
        else
            pool.append(MeetingPoolEntry{i, {}});
    }
    // The copies of one event occurrence share these, whatever calendar holds them.
    const MeetingCopyGroups flat = groupItems(
        withUID, [&](qsizetype k) { return keys[size_t(withUID[k])].uid; },
        [&](qsizetype j, qsizetype k) {
            // j and k are positions in `withUID`, not input indices. Dereferencing the UIDs relies
            // on `hasUID` being true only where one exists.
            const Meeting& a = input.at(withUID[j]);
            const Meeting& b = input.at(withUID[k]);
            return *a.externalUID() == *b.externalUID() && a.originalOccurrenceDate() == b.originalOccurrenceDate();
        });
    MeetingUIDGroupMerge groupMerge(copies, ranking, pool, work);
    for (qsizetype g = 0; g < flat.count(); ++g) {
        // Neighbouring offsets bound a group: offsets 0, 2, 3 give groups of two and one.
        const qsizetype begin = flat.offsets[g];
        const qsizetype end = flat.offsets[g + 1];
        if (end - begin == 1) {
            pool.append(MeetingPoolEntry{flat.members[begin], {}});
            continue;
        }
        groupMerge.merge(std::span<const Index>(flat.members.constData() + begin, size_t(end - begin)));
    }
    return pool;
}

} // namespace vantory::MeetingDeduplication
