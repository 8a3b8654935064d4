#include "Platform/SystemChanges/DayChangeWatcher.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace vantory {
namespace {

QTimeZone berlin()
{
    return QTimeZone("Europe/Berlin");
}

Instant berlinTime(int month, int day, int hour, int minute)
{
    return Instant::fromDateTime(QDateTime(QDate(2025, month, day), QTime(hour, minute), berlin()));
}

TEST(DayChangeWatcherTest, WaitsUntilTheNextLocalMidnight)
{
    const struct {
        Instant now;
        qint64 wait;
    } cases[] = {
        {berlinTime(3, 4, 23, 0), 3'600'000},
        {berlinTime(3, 4, 0, 0), 86'400'000},
        // The day of the spring change has 23 hours, the autumn one 25.
        {berlinTime(3, 30, 0, 0), 23 * 3'600'000},
        {berlinTime(10, 26, 0, 0), 25 * 3'600'000},
        {berlinTime(3, 4, 23, 59).addMSecs(59'999), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DayChangeWatcher::msecsToNextDay(c.now, berlin()), c.wait) << c.now.msecsSinceEpoch();
}

TEST(DayChangeWatcherTest, RearmingReportsADayThatChangedMeanwhile)
{
    Instant now = berlinTime(3, 4, 22, 0);
    QTimeZone zone = berlin();
    DayChangeWatcher watcher({[&] { return now; }, [&] { return zone; }});
    QSignalSpy changes(&watcher, &DayChangeWatcher::dayChanged);

    // A clock change within the day, then a wake on the next day.
    now = berlinTime(3, 4, 23, 30);
    watcher.rearm();
    EXPECT_EQ(changes.count(), 0);
    now = berlinTime(3, 5, 7, 0);
    watcher.rearm();
    EXPECT_EQ(changes.count(), 1);
    // A zone change that moves the local date back counts as a change too.
    zone = QTimeZone("America/New_York");
    now = berlinTime(3, 5, 3, 0);
    watcher.rearm();
    EXPECT_EQ(changes.count(), 2);
}

} // namespace
} // namespace vantory
