/*
 * Checks the process-wide record of which pairs of kind and value were seen before. A pair answers
 * true on its first sighting and false afterwards, until newer pairs push it out of the bounded
 * record. That record outlives a single test, so the fixture empties it before and after each one.
 */
#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace vantory {
namespace {

class ICSLogOnceTest : public ::testing::Test {
protected:
    void SetUp() override { ICSLogOnce::resetForTesting(); }
    void TearDown() override { ICSLogOnce::resetForTesting(); }
};

TEST_F(ICSLogOnceTest, KnownHashes)
{
    EXPECT_EQ(ICSLogOnce::hash(u"", u""), 0xaf63bd4c8601b7dfULL);
    EXPECT_EQ(ICSLogOnce::hash(u"tzid", u"Europe/Berlin"), 0xebd2650479d1f18dULL);
    // Both pairs join to "abc", so the place where the first part ends must count in the hash.
    EXPECT_NE(ICSLogOnce::hash(u"a", u"bc"), ICSLogOnce::hash(u"ab", u"c"));
}

TEST_F(ICSLogOnceTest, FirstSightingOnly)
{
    EXPECT_TRUE(ICSLogOnce::first(u"tzid", u"Europe/Berlin"));
    EXPECT_FALSE(ICSLogOnce::first(u"tzid", u"Europe/Berlin"));
    EXPECT_TRUE(ICSLogOnce::first(u"a", u"bc"));
    EXPECT_TRUE(ICSLogOnce::first(u"ab", u"c"));
}

TEST_F(ICSLogOnceTest, FullSetForgetsItsOldestPairs)
{
    for (int i = 0; i < ICSLogOnce::capacity; ++i)
        ASSERT_TRUE(ICSLogOnce::first(u"k", QString::number(i)));
    // This second look must not renew the pair's age: "new" below still pushes out "0", the first
    // one inserted.
    EXPECT_FALSE(ICSLogOnce::first(u"k", u"0")); // still remembered at exactly the capacity
    EXPECT_TRUE(ICSLogOnce::first(u"k", u"new"));
    // Only the oldest pair made room; the others stay quiet.
    for (int i = 1; i < ICSLogOnce::capacity; ++i)
        ASSERT_FALSE(ICSLogOnce::first(u"k", QString::number(i))) << i;
    EXPECT_FALSE(ICSLogOnce::first(u"k", u"new"));
    EXPECT_TRUE(ICSLogOnce::first(u"k", u"0"));
    // ...which in turn pushed out the then oldest.
    EXPECT_FALSE(ICSLogOnce::first(u"k", u"1023"));
    EXPECT_TRUE(ICSLogOnce::first(u"k", u"1"));
}

TEST_F(ICSLogOnceTest, ManyThreadsGetOneTruePerPair)
{
    constexpr int threads = 8;
    constexpr int pairs = 500;
    std::atomic<int> trues{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&trues] {
            for (int i = 0; i < pairs; ++i) {
                if (ICSLogOnce::first(u"uid", QString::number(i)))
                    ++trues;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    // The 8 threads make 4000 calls on the same 500 pairs, so 500 answers are true. The number of
    // pairs must not exceed the capacity, or a forgotten pair could count twice.
    EXPECT_EQ(trues.load(), pairs);
}

} // namespace
} // namespace vantory
