#pragma once

#include "Vantory/Shared/ViewClock.h"

#include <functional>

namespace vantory {

// Merges a burst of requests into one run of the action, `delay` after the last of them. A request
// that comes while the action runs does not stop it; it schedules a run of its own. GUI thread.
class RefreshCoalescer {
public:
    RefreshCoalescer(ViewClock& clock, qint64 delayMSecs, std::function<void()> action);

    void request();
    // Drops the scheduled run, if any.
    void cancel();
    bool isPending() const { return pending_ != nullptr; }

private:
    ViewClock& clock_;
    qint64 delayMSecs_;
    std::function<void()> action_;
    ViewClock::Timer pending_;
};

} // namespace vantory
