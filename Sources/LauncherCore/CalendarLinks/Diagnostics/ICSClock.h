#pragma once

#include <chrono>
#include <functional>

namespace vantory {

// A monotonic clock for the ICS engine's time budgets. `now` may be called from any thread.
struct ICSClock {
    using Duration = std::chrono::nanoseconds;

    std::function<Duration()> now;

    // Time elapsed since this process first read it, on a clock that does not advance while the
    // machine sleeps, so a suspend in the middle of a parse does not spend its budget.
    static ICSClock suspending();
};

} // namespace vantory
