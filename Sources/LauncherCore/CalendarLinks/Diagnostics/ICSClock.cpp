#include "LauncherCore/CalendarLinks/Diagnostics/ICSClock.h"

namespace vantory {

namespace {

// std::chrono::steady_clock is CLOCK_MONOTONIC on Linux: it stops during suspend.
using Monotonic = std::chrono::steady_clock;
static_assert(Monotonic::is_steady);

Monotonic::time_point origin()
{
    static const Monotonic::time_point value = Monotonic::now();
    return value;
}

} // namespace

ICSClock ICSClock::suspending()
{
    return ICSClock{[] {
        const Monotonic::time_point start = origin();
        return std::chrono::duration_cast<Duration>(Monotonic::now() - start);
    }};
}

} // namespace vantory
