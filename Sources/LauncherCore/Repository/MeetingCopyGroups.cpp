/*
 * Gathers items by group number with a counting sort, which keeps the items of a group in their
 * input order.
 */
#include "LauncherCore/Repository/MeetingCopyGroups.h"

namespace vantory::MeetingDeduplication {

MeetingCopyGroups gather(const QList<qsizetype>& groupOfList, qsizetype groupCount, const QList<Index>& itemList)
{
    const qsizetype count = itemList.size();
    const qsizetype* const groupOf = groupOfList.constData();
    const Index* const items = itemList.constData();
    MeetingCopyGroups flat;
    // Sizes are counted one place to the right, so the running sum turns them into starts. Groups
    // 0, 1, 0 count as 0, 2, 1 and become 0, 2, 3.
    flat.offsets.fill(0, groupCount + 1);
    qsizetype* const offsets = flat.offsets.data();
    for (qsizetype i = 0; i < count; ++i)
        ++offsets[groupOf[i] + 1];
    for (qsizetype g = 0; g < groupCount; ++g)
        offsets[g + 1] += offsets[g];
    // The write positions are a copy, because `offsets` itself is part of the result.
    std::vector<qsizetype> nextStore(offsets, offsets + groupCount);
    qsizetype* const next = nextStore.data();
    flat.members.resize(count);
    Index* const members = flat.members.data();
    for (qsizetype i = 0; i < count; ++i)
        members[next[groupOf[i]]++] = items[i];
    return flat;
}

} // namespace vantory::MeetingDeduplication
