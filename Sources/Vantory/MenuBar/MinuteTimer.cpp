#include "Vantory/MenuBar/MinuteTimer.h"

namespace vantory {

MinuteTimer::MinuteTimer(ViewClock& clock, std::function<void()> action) : clock_(clock), action_(std::move(action))
{
}

qint64 MinuteTimer::msecsToNextTick(Instant now)
{
    // Whole minutes since the epoch and since 2001 fall on the same instants.
    constexpr qint64 minute = 60'000;
    const qint64 ms = now.msecsSinceEpoch();
    const qint64 minuteStart = ms - ((ms % minute) + minute) % minute;
    return minuteStart + minute + offsetMSecs - ms;
}

void MinuteTimer::schedule()
{
    pending_ = clock_.after(msecsToNextTick(clock_.now()), [this] { tick(); });
}

void MinuteTimer::stop()
{
    pending_.reset();
}

void MinuteTimer::tick()
{
    // Aimed before the action runs, so an action that stops the timer stops it for good. A tick
    // that comes a little early still aims at the next minute, never at the same one.
    ViewClock::Timer running = std::move(pending_);
    schedule();
    action_();
}

} // namespace vantory
