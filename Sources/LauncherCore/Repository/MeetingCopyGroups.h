#pragma once

#include "LauncherCore/Repository/MeetingCopyStore.h"

#include <QList>

#include <vector>

namespace vantory::MeetingDeduplication {

// Groups numbered in order of first appearance, their members gathered in one flat list (a counting
// sort), so the many groups of a single copy cost no lists of their own.
struct MeetingCopyGroups {
    QList<qsizetype> offsets; // group g's members are members[offsets[g], offsets[g + 1])
    QList<Index> members;

    qsizetype count() const { return offsets.size() - 1; }
};

// Gathers the items of each group, the groups in order of their numbers: `groupOf[i]` is the group
// of items[i].
MeetingCopyGroups gather(const QList<qsizetype>& groupOf, qsizetype groupCount, const QList<Index>& items);

// Groups items[0, count) by a key without copying one: `hash(i)` is item i's key hash and `equal(i,
// j)` compares two items' keys. Each group is found in an open-addressed table of its first item,
// so no key is stored.
template <typename Hash, typename Equal> MeetingCopyGroups groupItems(const QList<Index>& items, Hash hash, Equal equal)
{
    const qsizetype count = items.size();
    size_t capacity = 16;
    while (capacity < size_t(count) * 2)
        capacity *= 2;
    struct Slot {
        size_t hash = 0;
        qsizetype first = -1; // the position of the group's first item
    };
    std::vector<Slot> tableStore(capacity);
    Slot* const table = tableStore.data(); // raw: these loops run once per meeting
    QList<qsizetype> groupOfStore(count);
    qsizetype* const groupOf = groupOfStore.data();
    qsizetype groupCount = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const size_t h = hash(i);
        size_t at = h & (capacity - 1);
        while (table[at].first >= 0 && !(table[at].hash == h && equal(table[at].first, i)))
            at = (at + 1) & (capacity - 1);
        if (table[at].first < 0) {
            table[at] = {h, i};
            groupOf[i] = groupCount++;
        } else {
            groupOf[i] = groupOf[table[at].first];
        }
    }
    return gather(groupOfStore, groupCount, items);
}

} // namespace vantory::MeetingDeduplication
