/*
 * Checks the state that an expansion of occurrences carries along: a context that appends them up
 * to a cap and keeps one memo per key, and the memo, whose checkpoints are looked up by day. Going
 * past the cap also expires the deadline handed to the context, so whoever else holds that
 * deadline sees the end too. The last test covers the shortened hash of a UID.
 */
#include "LauncherCore/CalendarLinks/Expansion/ICSExpansionContext.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vantory {
namespace {

using namespace std::chrono_literals;

// Time stands still at zero, so the one-hour deadlines below cannot run out by themselves; an
// expired one was ended by the context.
ICSClock stoppedClock()
{
    return ICSClock{[] { return ICSClock::Duration(0); }};
}

// Event 3, for example, runs from second 180 to second 210.
ICSOccurrenceRef ref(qint32 event)
{
    return ICSOccurrenceRef{Instant::fromSecsSinceEpoch(event * 60), Instant::fromSecsSinceEpoch(event * 60 + 30),
                            std::nullopt, event, false};
}

TEST(ICSExpansionContext, CapCountsTheWholeOutputAndExpiresTheDeadline)
{
    ICSExpansionDeadline deadline(1h, stoppedClock());
    ICSExpansionContext context(deadline, 3);
    QList<ICSOccurrenceRef> output;
    for (qint32 i = 0; i < 3; ++i)
        context.emit(ref(i), output);
    EXPECT_EQ(output.size(), 3);
    EXPECT_FALSE(context.isFull);
    EXPECT_FALSE(deadline.isExpired());

    // Three of three is not yet full; the refused fourth is what sets isFull.
    context.emit(ref(3), output);
    EXPECT_EQ(output.size(), 3);
    EXPECT_TRUE(context.isFull);
    EXPECT_TRUE(deadline.isExpired());

    // Once full, even an output that has room again takes nothing.
    output.clear();
    context.emit(ref(4), output);
    EXPECT_TRUE(output.isEmpty());
    EXPECT_FALSE(context.isTruncated);
}

TEST(ICSExpansionContext, OneMemoPerKey)
{
    ICSExpansionDeadline deadline(1h, stoppedClock());
    ICSExpansionContext context(deadline, 10);
    ICSSeriesMemo& first = context.memo(QStringLiteral("a"));
    first.record({10, 0, 1});
    for (int i = 0; i < 100; ++i) // grow the table so that stored memos would move if held by value
        context.memo(QString::number(i));
    // A caller may hold the reference while other keys are added, so the memo's address must not
    // change.
    EXPECT_EQ(&context.memo(QStringLiteral("a")), &first);
    EXPECT_EQ(first.checkpoints().size(), 1);
    ICSSeriesMemo& other = context.memo(QStringLiteral("b"));
    EXPECT_NE(&other, &first);
    EXPECT_TRUE(other.checkpoints().isEmpty());
    EXPECT_FALSE(other.end.has_value());
}

TEST(ICSSeriesMemo, RecordsOnlyLaterPeriodsAndLooksUpByDay)
{
    ICSSeriesMemo memo;
    memo.record({100, 0, 1});
    memo.record({130, 1, 4});
    memo.record({125, 1, 9}); // same period again: ignored
    memo.record({90, 0, 9}); // earlier period: ignored
    memo.record({160, 2, 7});
    ASSERT_EQ(memo.checkpoints().size(), 3);

    EXPECT_FALSE(memo.lookup(99).checkpoint.has_value());
    EXPECT_EQ(memo.lookup(100).checkpoint, (ICSSeriesMemo::Checkpoint{100, 0, 1}));
    // Day 159 lies between 130 and 160, so the latest checkpoint not after it is the one at 130.
    EXPECT_EQ(memo.lookup(159).checkpoint, (ICSSeriesMemo::Checkpoint{130, 1, 4}));
    EXPECT_EQ(memo.lookup(1000).checkpoint, (ICSSeriesMemo::Checkpoint{160, 2, 7}));

    EXPECT_FALSE(memo.lookup(1000).end.has_value());
    memo.end = ICSSeriesMemo::End::finished(170);
    // The end comes back even for day 0, which lies before the first checkpoint at 100.
    EXPECT_EQ(memo.lookup(0).end, ICSSeriesMemo::End::finished(170));
}

TEST(ICSOccurrenceExpander, RedactedUIDIsEightHexDigitsOfSha256)
{
    EXPECT_EQ(ICSLogOnce::redactedUID(u"abc"), QStringLiteral("ba7816bf"));
    EXPECT_EQ(ICSLogOnce::redactedUID(u""), QStringLiteral("e3b0c442"));
    // The UTF-8 bytes are hashed: "é" as C3 A9, not as the Latin-1 byte E9 (de2e331d).
    EXPECT_EQ(ICSLogOnce::redactedUID(u"\u00e9"), QStringLiteral("4a99557e"));
    EXPECT_EQ(ICSLogOnce::redactedUID(QString(5000, u'x')).size(), 8);
}

} // namespace
} // namespace vantory
