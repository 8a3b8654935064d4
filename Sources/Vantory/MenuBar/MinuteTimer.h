#pragma once

#include "SharedCore/Instant.h"
#include "Vantory/Shared/ViewClock.h"

#include <functional>

namespace vantory {

// Runs an action half a second after every whole minute of the wall clock. Each tick aims the next
// one from the wall clock again, so ticks do not drift; after a clock change or a wake the owner
// calls `schedule` to re-align at once. GUI thread.
class MinuteTimer {
public:
    // Past the minute, so that a title counting minutes has turned when the tick reads the clock.
    static constexpr qint64 offsetMSecs = 500;

    MinuteTimer(ViewClock& clock, std::function<void()> action);

    // (Re)aims the timer at the next minute; replaces the pending tick.
    void schedule();
    void stop();
    bool isScheduled() const { return pending_ != nullptr; }

    // The wait from `now` to half a second after the next whole minute.
    static qint64 msecsToNextTick(Instant now);

private:
    void tick();

    ViewClock& clock_;
    std::function<void()> action_;
    ViewClock::Timer pending_;
};

} // namespace vantory
