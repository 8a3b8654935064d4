/*
 * Groups pool entries in two steps, so that title keys are worked out only where they can matter.
 * Entries are first grouped by times and link. Inside a group of two or more, the title key then
 * leads each entry to the first one like it. Those first entries are finally turned into group
 * numbers and gathered.
 */
#include "LauncherCore/Repository/MeetingFallbackGrouping.h"

#include "LauncherCore/Repository/MeetingTimesAndLinkKey.h"
#include "LauncherCore/Repository/MeetingTitleKeyCache.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <numeric>

namespace vantory::MeetingDeduplication {

MeetingCopyGroups groupPoolByFallbackKey(const MeetingPool& pool, const std::vector<MeetingInputKeys>& keys,
                                         const MeetingCopyStore& copies)
{
    const qsizetype count = pool.size();
    const qsizetype inputCount = copies.input().size();
    QList<Index> entries(count);
    // An entry's value is its own position, so the positions that groupItems passes to the lambdas
    // can index the pool directly.
    std::iota(entries.begin(), entries.end(), Index(0));
    const MeetingCopyGroups byTimes = groupItems(
        entries,
        [&](qsizetype p) {
            const Index meeting = pool.at(p).meeting;
            // Indices from inputCount up belong to merged meetings, which are not among the input
            // the keys were read for, so their hash is computed here.
            return meeting < inputCount ? keys[size_t(meeting)].timesAndLink
                                        : MeetingTimesAndLinkKey::hash(copies.at(meeting));
        },
        [&](qsizetype p, qsizetype q) {
            return MeetingTimesAndLinkKey::equal(copies.at(pool.at(p).meeting), copies.at(pool.at(q).meeting));
        });

    // Each entry's first entry with the same whole key.
    MeetingTitleKeyCache titleKeys;
    QList<qsizetype> firstEntries(count);
    qsizetype* const first = firstEntries.data();
    for (qsizetype g = 0; g < byTimes.count(); ++g) {
        const qsizetype begin = byTimes.offsets.at(g);
        const qsizetype end = byTimes.offsets.at(g + 1);
        if (end - begin == 1) {
            first[byTimes.members.at(begin)] = byTimes.members.at(begin);
            continue;
        }
        // A handful of meetings as a rule, compared in a list; a crowded time, such as a day of
        // all-day events without links, gets a hash.
        constexpr qsizetype listedTitles = 16;
        QVarLengthArray<std::pair<const QString*, qsizetype>, listedTitles> titles; // key, first entry
        QHash<QStringView, qsizetype> manyTitles;
        for (qsizetype k = begin; k < end; ++k) {
            const qsizetype p = byTimes.members.at(k);
            // The list and the hash below hold a pointer or a view to this key, so they rely on
            // the cache keeping it in place as more keys are added.
            const QString& title = titleKeys.titleKeyOf(copies.at(pool.at(p).meeting));
            if (end - begin > listedTitles) {
                const auto known = manyTitles.constFind(title);
                first[p] = known == manyTitles.constEnd() ? *manyTitles.insert(title, p) : *known;
                continue;
            }
            const auto known =
                std::find_if(titles.begin(), titles.end(), [&](const auto& t) { return *t.first == title; });
            if (known == titles.end()) {
                titles.append({&title, p});
                first[p] = p;
            } else {
                first[p] = known->second;
            }
        }
    }

    QList<qsizetype> groupOf(count);
    qsizetype groupCount = 0;
    qsizetype* const group = groupOf.data();
    // Members of a group come in rising order, so first[p] is never after p and its group already
    // has a number. First entries 0, 1, 0, 3 give groups 0, 1, 0, 2.
    for (qsizetype p = 0; p < count; ++p)
        group[p] = first[p] == p ? groupCount++ : group[first[p]];
    return gather(groupOf, groupCount, entries);
}

} // namespace vantory::MeetingDeduplication
