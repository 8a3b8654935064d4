/*
 * Batches charged steps so that the clock and the cancellation check are read rarely, and makes
 * expiry permanent.
 */
#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"

#include <utility>

namespace vantory {

ICSExpansionDeadline::ICSExpansionDeadline(ICSClock::Duration limit, ICSClock clock, std::function<bool()> isCancelled)
    : limit_(limit),
      clock_(std::move(clock)),
      isCancelled_(std::move(isCancelled)),
      end_(clock_.now() + limit)
{
}

bool ICSExpansionDeadline::charge(qint64 steps)
{
    if (isExpired_)
        return false;
    pending_ += steps;
    if (pending_ < stepsPerClockReading)
        return true;
    // The excess is dropped, not carried over: two charges of 1500 read the clock once and restart
    // at 0.
    pending_ = 0;
    if (clock_.now() < end_ && !(isCancelled_ && isCancelled_()))
        return true;
    isExpired_ = true;
    return false;
}

} // namespace vantory
