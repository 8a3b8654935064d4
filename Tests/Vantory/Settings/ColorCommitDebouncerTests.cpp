/*
 * Checks when a colour that keeps changing is handed on, using a fake clock so that no test really
 * waits. Each update passes the new colour, the colour in effect and a commit callback; the
 * debouncer schedules its wait through the clock, and time moves only when a test advances it.
 */
#include "Vantory/Settings/ColorCommitDebouncer.h"

#include "Vantory/Shared/FakeViewClock.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

class ColorCommitDebouncerTests : public ::testing::Test {
protected:
    test::FakeViewClock clock{Instant::fromMSecsSinceEpoch(1'700'000'000'000)};
    // Held by pointer so that a test can destroy it while a wait is pending. It is declared after
    // the clock its scheduler uses and therefore destroyed first.
    std::unique_ptr<ColorCommitDebouncer> debouncer = std::make_unique<ColorCommitDebouncer>(
        [this](qint64 msecs, std::function<void()> action) { return clock.after(msecs, std::move(action)); });
    QStringList committed;

    ColorCommitDebouncer::Commit commit()
    {
        return [this](const QString& hex) { committed.append(hex); };
    }
};

TEST_F(ColorCommitDebouncerTests, ADragCommitsTheColourItRestsOnOnce)
{
    debouncer->update(u"#100000"_s, u"#34C759"_s, commit());
    clock.advance(200);
    debouncer->update(u"#200000"_s, u"#34C759"_s, commit());
    clock.advance(200);
    debouncer->update(u"#300000"_s, u"#34C759"_s, commit());
    EXPECT_EQ(debouncer->pendingHex(), u"#300000"_s);
    // The updates came 200 ms apart, and a single full wait of 300 ms remains: each update
    // replaced the wait before it.
    EXPECT_EQ(clock.pendingDelays(), QList<qint64>{300});
    // Steps to 299 ms and then 300 ms to pin the exact moment of the commit.
    clock.advance(299);
    EXPECT_TRUE(committed.isEmpty());
    clock.advance(1);
    EXPECT_EQ(committed, QStringList{u"#300000"_s});
    EXPECT_EQ(debouncer->pendingHex(), std::nullopt);
    EXPECT_TRUE(clock.pendingDelays().isEmpty());
    clock.advance(1000);
    EXPECT_EQ(committed.size(), 1);
}

TEST_F(ColorCommitDebouncerTests, FlushHandsOnAtOnceAndCancelDrops)
{
    debouncer->update(u"#100000"_s, u"#34C759"_s, commit());
    clock.advance(100);
    debouncer->flush();
    EXPECT_EQ(committed, QStringList{u"#100000"_s});
    // Passes the time of the original wait and flushes again, to show that neither commits the
    // colour twice.
    clock.advance(1000);
    debouncer->flush();
    EXPECT_EQ(committed.size(), 1);

    debouncer->update(u"#200000"_s, u"#34C759"_s, commit());
    debouncer->cancel();
    EXPECT_EQ(debouncer->pendingHex(), std::nullopt);
    clock.advance(1000);
    debouncer->flush();
    EXPECT_EQ(committed.size(), 1);
}

TEST_F(ColorCommitDebouncerTests, ComingBackToTheColourInEffectDropsTheWait)
{
    debouncer->update(u"#100000"_s, u"#34c759"_s, commit());
    // The two spellings differ only in case, so the match with the colour in effect must ignore
    // case.
    debouncer->update(u"#34C759"_s, u"#34c759"_s, commit());
    EXPECT_EQ(debouncer->pendingHex(), std::nullopt);
    EXPECT_TRUE(clock.pendingDelays().isEmpty());
    clock.advance(1000);
    debouncer->flush();
    EXPECT_TRUE(committed.isEmpty());
}

TEST_F(ColorCommitDebouncerTests, AReleasedDebouncerHandsNothingOn)
{
    debouncer->update(u"#100000"_s, u"#34C759"_s, commit());
    debouncer.reset();
    // The clock outlives the debouncer and runs past the 300 ms, when a leftover wait would have
    // fired.
    clock.advance(1000);
    EXPECT_TRUE(committed.isEmpty());
}

} // namespace
} // namespace vantory
