/*
 * Turns the order of calendar links into ranks and sorts copies best first; the store, `isShown`
 * and `work` are held by reference, so they must outlive the ranking.
 */
#include "LauncherCore/Repository/MeetingCopyRanking.h"

namespace vantory::MeetingDeduplication {

MeetingCopyRanking::MeetingCopyRanking(const MeetingCopyStore& copies, const QStringList& linkOrder,
                                       const std::function<bool(const Meeting&)>& isShown, qint64& work)
    : copies_(copies),
      isShown_(isShown),
      work_(work)
{
    for (qsizetype i = 0; i < linkOrder.size(); ++i) {
        if (!linkRank_.contains(linkOrder[i])) // later repetitions do not count
            linkRank_.insert(linkOrder[i], qint64(i));
    }
}

Ordered MeetingCopyRanking::rankedOrder(std::span<const Index> copies)
{
    Ordered ordered(copies.begin(), copies.end());
    if (copies.size() < 2)
        return ordered; // nothing to compare: isShown is pure, so it need not be
                        // asked
    QVarLengthArray<std::pair<Ranked, Index>, 8> items;
    // The facts about a copy are gathered once, before sorting, so isShown is not asked again for
    // every comparison. The index travels beside them to name the copy afterwards.
    items.reserve(qsizetype(copies.size()));
    for (Index copy : copies)
        items.append({ranked(copy), copy});
    sortByRank(items);
    for (qsizetype i = 0; i < items.size(); ++i)
        ordered[i] = items[i].second;
    return ordered;
}

} // namespace vantory::MeetingDeduplication
