#include "LauncherCore/Repository/MeetingCopyGroups.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QString>

namespace vantory::MeetingDeduplication {
namespace {

// Each group's members, the groups in order.
QList<QList<Index>> groupsOf(const MeetingCopyGroups& flat)
{
    QList<QList<Index>> groups;
    for (qsizetype g = 0; g < flat.count(); ++g)
        groups.append(flat.members.mid(flat.offsets[g], flat.offsets[g + 1] - flat.offsets[g]));
    return groups;
}

// The items are positions in `keys`; the hash may be the key's own or one that every key shares, so
// that only the comparison of keys tells the groups apart (and the probing wraps round the table).
TEST(MeetingCopyGroups, GroupsByKeyInOrderOfFirstAppearanceWhateverTheHash)
{
    const QList<QString> keys{"b", "a", "b", "c", "a", "b"};
    const QList<Index> items{10, 11, 12, 13, 14, 15};
    const QList<QList<Index>> expected{{10, 12, 15}, {11, 14}, {13}};
    const auto equal = [&](qsizetype i, qsizetype j) { return keys[i] == keys[j]; };

    EXPECT_EQ(groupsOf(groupItems(
                  items, [&](qsizetype i) { return qHash(keys[i]); }, equal)),
              expected);
    EXPECT_EQ(groupsOf(groupItems(
                  items, [](qsizetype) { return size_t(15); }, equal)),
              expected);
    EXPECT_EQ(groupItems(
                  QList<Index>(), [](qsizetype) { return size_t(0); }, equal)
                  .count(),
              0);
}

} // namespace
} // namespace vantory::MeetingDeduplication
