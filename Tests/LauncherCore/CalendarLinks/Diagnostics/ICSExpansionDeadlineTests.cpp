#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace vantory {
namespace {

using namespace std::chrono_literals;

// A clock that stands still unless moved and counts how often it is read.
struct FakeClock {
    std::shared_ptr<ICSClock::Duration> time = std::make_shared<ICSClock::Duration>(0);
    std::shared_ptr<int> readings = std::make_shared<int>(0);

    ICSClock clock() const
    {
        return ICSClock{[time = time, readings = readings] {
            ++*readings;
            return *time;
        }};
    }
};

TEST(ICSExpansionDeadline, ReadsTheClockOncePer2048Steps)
{
    FakeClock fake;
    ICSExpansionDeadline deadline(1s, fake.clock());
    EXPECT_EQ(*fake.readings, 1); // the end is read at creation
    for (int i = 0; i < 2047; ++i)
        ASSERT_TRUE(deadline.charge(1));
    EXPECT_EQ(*fake.readings, 1);
    EXPECT_TRUE(deadline.charge(1));
    EXPECT_EQ(*fake.readings, 2);
    // A large charge reads at once, and the count starts again from zero.
    EXPECT_TRUE(deadline.charge(5000));
    EXPECT_EQ(*fake.readings, 3);
    EXPECT_TRUE(deadline.charge(2047));
    EXPECT_EQ(*fake.readings, 3);
}

TEST(ICSExpansionDeadline, ReadingAtTheEndExpiresForGood)
{
    FakeClock fake;
    ICSExpansionDeadline deadline(1s, fake.clock());
    *fake.time = 1s;
    EXPECT_FALSE(deadline.charge(2048));
    EXPECT_TRUE(deadline.isExpired());
    const int readings = *fake.readings;
    *fake.time = 0s; // even a clock that went back cannot revive it
    EXPECT_FALSE(deadline.charge(1));
    EXPECT_FALSE(deadline.charge(4096));
    EXPECT_EQ(*fake.readings, readings);
}

TEST(ICSExpansionDeadline, TimeRemainingJustBeforeTheEnd)
{
    FakeClock fake;
    ICSExpansionDeadline deadline(1s, fake.clock());
    *fake.time = 1s - 1ns;
    EXPECT_TRUE(deadline.charge(2048));
    EXPECT_FALSE(deadline.isExpired());
}

TEST(ICSExpansionDeadline, CancellationExpiresAtTheNextReading)
{
    FakeClock fake;
    bool cancelled = false;
    ICSExpansionDeadline deadline(1h, fake.clock(), [&cancelled] { return cancelled; });
    EXPECT_TRUE(deadline.charge(2048));
    cancelled = true;
    EXPECT_TRUE(deadline.charge(2047)); // not read yet
    EXPECT_FALSE(deadline.charge(1));
    EXPECT_TRUE(deadline.isExpired());
}

TEST(ICSClock, SuspendingClockStartsNearZeroAndNeverGoesBack)
{
    const ICSClock clock = ICSClock::suspending();
    const ICSClock::Duration a = clock.now();
    const ICSClock::Duration b = ICSClock::suspending().now();
    EXPECT_GE(a, 0ns);
    EXPECT_GE(b, a); // one origin for the process, whichever value is asked
}

} // namespace
} // namespace vantory
