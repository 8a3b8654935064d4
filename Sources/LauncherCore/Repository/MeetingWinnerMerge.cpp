/*
 * Ranks the copies, then works out what the best one lacks: a join link, the other copies' ids, or
 * neither. With nothing to add it returns the existing index; otherwise it stores a changed
 * duplicate and returns the new index.
 */
#include "LauncherCore/Repository/MeetingWinnerMerge.h"

#include <QSet>

#include <algorithm>

namespace vantory::MeetingDeduplication {

std::optional<Index> mergeIntoWinner(std::span<const Index> group, MeetingCopyRanking& ranking,
                                     MeetingCopyStore& copies)
{
    const Ordered ordered = ranking.rankedOrder(group);
    if (ordered.isEmpty())
        return std::nullopt;
    const Meeting& first = copies.at(ordered.first());
    std::optional<Index> lender;
    if (!first.url()) {
        // The order runs best first, so the first hit is the best copy with a link.
        const auto found =
            std::find_if(ordered.begin(), ordered.end(), [&](Index i) { return copies.at(i).url().has_value(); });
        if (found != ordered.end())
            lender = *found;
    }
    if (ordered.size() == 1 && !lender)
        return ordered.first();
    // One copy of the winner's fields, changed in place.
    Meeting winner = first;
    if (lender) {
        winner.setURL(copies.at(*lender).url());
        winner.setPlatform(copies.at(*lender).platform());
    }
    if (ordered.size() > 1) {
        QSet<QString> ids;
        for (Index copy : ordered) {
            ids.insert(copies.at(copy).id());
            ids.unite(copies.at(copy).mergedCopyIDs());
        }
        // Removed after the loop, which also adds the winner's own id: A merged with B, which had
        // absorbed C, gives {A, B, C}, then {B, C}.
        ids.remove(winner.id());
        winner.setMergedCopyIDs(std::move(ids));
    }
    return copies.store(std::move(winner));
}

} // namespace vantory::MeetingDeduplication
