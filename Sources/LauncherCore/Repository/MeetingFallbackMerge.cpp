/*
 * Merges the pool's entries that share a fallback key and returns the surviving meetings. Groups
 * come from groupPoolByFallbackKey as offsets into a flat member list; each larger group is
 * ranked, dealt into slots by calendar, and each slot is merged by mergeIntoWinner. Only indexes
 * are collected along the way, and the meetings leave the store at the end.
 */
#include "LauncherCore/Repository/MeetingFallbackMerge.h"

#include "LauncherCore/Repository/MeetingFallbackGrouping.h"
#include "LauncherCore/Repository/MeetingWinnerMerge.h"

#include <QVarLengthArray>

#include <algorithm>
#include <span>

namespace vantory::MeetingDeduplication {

QList<Meeting> mergePoolByFallbackKey(MeetingPool pool, const std::vector<MeetingInputKeys>& keys,
                                      MeetingCopyStore& copies, MeetingCopyRanking& ranking, qint64& work)
{
    const MeetingCopyGroups flat = groupPoolByFallbackKey(pool, keys, copies);

    QList<Index> yielded;
    yielded.reserve(flat.count());
    for (qsizetype g = 0; g < flat.count(); ++g) {
        const qsizetype begin = flat.offsets[g];
        const qsizetype end = flat.offsets[g + 1];
        // A lone entry has nothing to merge with, so it skips ranking and passes straight through.
        if (end - begin == 1) {
            yielded.append(pool[flat.members[begin]].meeting);
            continue;
        }
        QVarLengthArray<std::pair<MeetingCopyRanking::Ranked, const MeetingPoolEntry*>, 8> ranks;
        ranks.reserve(end - begin);
        for (qsizetype k = begin; k < end; ++k) {
            const MeetingPoolEntry& entry = pool[flat.members[k]];
            ranks.append({ranking.ranked(entry.meeting), &entry});
        }
        ranking.sortByRank(ranks);

        // The next free slot of each calendar: a group spans a handful of calendars.
        QVarLengthArray<std::pair<const QString*, qsizetype>, 8> nextSlot;
        const auto slotAfter = [&](const QString& calendar) -> qsizetype& {
            for (auto& [known, slot] : nextSlot) {
                if (*known == calendar)
                    return slot;
            }
            nextSlot.append({&calendar, 0});
            return nextSlot.back().second;
        };
        QVarLengthArray<Ordered, 4> slots;
        for (const auto& [rank, entry] : std::as_const(ranks)) {
            const std::span<const QString> calendars =
                entry->calendars.isEmpty()
                    ? std::span<const QString>(&copies.at(entry->meeting).calendarIdentifier(), 1)
                    : std::span<const QString>(entry->calendars.constData(), size_t(entry->calendars.size()));
            // An entry goes just past the last slot used by any of its calendars, so no slot holds
            // a calendar twice. Ranked A{X}, B{X}, C{Y}, D{X,Y} give A slot 0, B slot 1, C slot 0
            // and D slot 2.
            qsizetype s = 0;
            for (const QString& calendar : calendars)
                s = std::max(s, slotAfter(calendar));
            work += qint64(calendars.size());
            // A calendar's next slot is at most one past an existing slot, so s never exceeds
            // slots.size() and one append is enough.
            if (s == slots.size())
                slots.append(Ordered());
            slots[s].append(entry->meeting);
            for (const QString& calendar : calendars)
                slotAfter(calendar) = s + 1;
        }
        for (const Ordered& slot : std::as_const(slots)) {
            if (auto merged = mergeIntoWinner(slot, ranking, copies))
                yielded.append(*merged);
        }
    }
    pool.clear();

    QList<Meeting> result;
    result.reserve(yielded.size());
    // Taking waits until every group is merged, because ranking and merging still read the store
    // by index.
    for (Index index : std::as_const(yielded))
        result.append(copies.take(index));
    return result;
}

} // namespace vantory::MeetingDeduplication
