#include "SharedCore/NotificationDeduper.h"
#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Entries = NotificationDeduper::Entries;

const Instant ten = *Iso8601::parse(u"2025-03-04T10:00:00Z");
constexpr double day = 86'400;

TEST(NotificationDeduper, LetsAKeyThroughOncePerTimeToLive)
{
    NotificationDeduper deduper(day, 512);
    EXPECT_TRUE(deduper.shouldSend(u"k"_s, ten));
    EXPECT_FALSE(deduper.shouldSend(u"k"_s, ten.addSecs(1)));
    EXPECT_TRUE(deduper.shouldSend(u"other"_s, ten.addSecs(1)));
    // Asking again does not refresh the time: the key is forgotten a day after it first passed.
    EXPECT_FALSE(deduper.shouldSend(u"k"_s, ten.addSecs(86'000)));
    EXPECT_FALSE(deduper.shouldSend(u"k"_s, ten.addSecs(86'400)));
    EXPECT_TRUE(deduper.shouldSend(u"k"_s, ten.addMSecs(86'400'001)));
}

TEST(NotificationDeduper, ForgetsEntriesOlderThanTheTimeToLive)
{
    NotificationDeduper deduper(day, 512);
    const Instant dayBefore = ten.addSecs(-86'400);
    deduper.seed({{u"exact"_s, dayBefore}, {u"older"_s, dayBefore.addMSecs(-1)}, {u"future"_s, ten.addSecs(3600)}},
                 ten);
    // Exactly a day old stays, a millisecond more goes, and one dated after now (left by a clock
    // change) stays...
    EXPECT_EQ(deduper.snapshotEntries(ten), (Entries{{u"exact"_s, dayBefore}, {u"future"_s, ten.addSecs(3600)}}));
    // ...until a day has passed after its own date.
    EXPECT_EQ(deduper.snapshotEntries(ten.addSecs(3600 + 86'400)), (Entries{{u"future"_s, ten.addSecs(3600)}}));
    EXPECT_EQ(deduper.snapshotEntries(ten.addMSecs(3'600'000 + 86'400'001)), Entries{});
}

TEST(NotificationDeduper, KeepsTheNewestEntriesUpToTheCap)
{
    NotificationDeduper two(day, 2);
    EXPECT_TRUE(two.shouldSend(u"a"_s, ten));
    EXPECT_TRUE(two.shouldSend(u"b"_s, ten.addSecs(60)));
    EXPECT_TRUE(two.shouldSend(u"c"_s, ten.addSecs(120)));
    EXPECT_EQ(two.snapshotEntries(ten.addSecs(120)), (Entries{{u"b"_s, ten.addSecs(60)}, {u"c"_s, ten.addSecs(120)}}));

    // On a tie at the cut the keys that sort last survive.
    NotificationDeduper one(day, 1);
    one.seed({{u"y"_s, ten}, {u"x"_s, ten}}, ten);
    EXPECT_EQ(one.snapshotEntries(ten), (Entries{{u"y"_s, ten}}));
    // A new key older than the one kept is let through and dropped at once.
    NotificationDeduper backwards(day, 1);
    EXPECT_TRUE(backwards.shouldSend(u"later"_s, ten));
    EXPECT_TRUE(backwards.shouldSend(u"earlier"_s, ten.addSecs(-60)));
    EXPECT_EQ(backwards.snapshotEntries(ten), (Entries{{u"later"_s, ten}}));
}

TEST(NotificationDeduper, SeedKeepsTheLaterTime)
{
    NotificationDeduper deduper(day, 512);
    EXPECT_TRUE(deduper.shouldSend(u"k"_s, ten));
    deduper.seed({{u"k"_s, ten.addSecs(-600)}, {u"stale"_s, ten.addSecs(-86'401)}, {u"new"_s, ten.addSecs(-60)}}, ten);
    EXPECT_EQ(deduper.snapshotEntries(ten), (Entries{{u"k"_s, ten}, {u"new"_s, ten.addSecs(-60)}}));
    deduper.seed({{u"k"_s, ten.addSecs(600)}}, ten);
    EXPECT_EQ(deduper.snapshotEntries(ten).value(u"k"_s), ten.addSecs(600));
    EXPECT_FALSE(deduper.shouldSend(u"new"_s, ten));
}

} // namespace
} // namespace vantory
