#include "Platform/SystemChanges/DayChangeWatcher.h"

#include <algorithm>
#include <chrono>

namespace vantory {

namespace {

// The timer aims a little past midnight so that it never wakes just before the day has turned.
constexpr qint64 pastMidnightMSecs = 50;

} // namespace

DayChangeWatcher::DayChangeWatcher(DayChangeClock clock, QObject* parent) : QObject(parent), clock_(std::move(clock))
{
    timer_.setSingleShot(true);
    // A coarse timer may be 5 % late: over a day that is more than an hour.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &DayChangeWatcher::fire);
    lastDay_ = clock_.now().toDateTime(clock_.timeZone()).date();
    rearm();
}

qint64 DayChangeWatcher::msecsToNextDay(Instant now, const QTimeZone& zone)
{
    const QDate today = now.toDateTime(zone).date();
    const Instant next = Instant::fromDateTime(today.addDays(1).startOfDay(zone));
    return std::max<qint64>(1, next.msecsSinceEpoch() - now.msecsSinceEpoch());
}

void DayChangeWatcher::rearm()
{
    const Instant now = clock_.now();
    const QTimeZone zone = clock_.timeZone();
    const QDate today = now.toDateTime(zone).date();
    timer_.start(std::chrono::milliseconds(msecsToNextDay(now, zone) + pastMidnightMSecs));
    if (today != lastDay_) {
        lastDay_ = today;
        Q_EMIT dayChanged();
    }
}

void DayChangeWatcher::fire()
{
    rearm();
}

} // namespace vantory
