#pragma once

#include "SharedCore/Instant.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

// Arithmetic on the reminder settings' minute counts and the policies' second intervals. Settings
// can hold any 64-bit number, so products and sums saturate at the ends of the range instead of
// overflowing: an absurd lead time then lands at the edge of time, where nothing is ever due.
namespace vantory::ReminderTime {

constexpr qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

constexpr qint64 minutesToMSecs(qint64 minutes)
{
    qint64 product = 0;
    if (!__builtin_mul_overflow(minutes, qint64(60'000), &product))
        return product;
    return minutes > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// Rounded to the nearest millisecond; a value that is not a number counts as 0.
inline qint64 secondsToMSecs(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    const double ms = std::round(seconds * 1000.0);
    // 2^63 is exactly representable as a double; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (ms >= limit)
        return std::numeric_limits<qint64>::max();
    if (ms < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(ms);
}

constexpr Instant offset(Instant instant, qint64 ms)
{
    return Instant::fromMSecsSinceEpoch(saturatingAdd(instant.msecsSinceEpoch(), ms));
}

// The moment a reminder is due: `leadTimeMinutes` before the start.
constexpr Instant fireTime(Instant start, qint64 leadTimeMinutes)
{
    const qint64 lead = minutesToMSecs(leadTimeMinutes);
    // Negating the smallest value would overflow; it saturates to the largest instead.
    return offset(start, lead == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -lead);
}

// Milliseconds from `from` to `to`, saturated.
constexpr qint64 msecsBetween(Instant from, Instant to)
{
    qint64 difference = 0;
    if (!__builtin_sub_overflow(to.msecsSinceEpoch(), from.msecsSinceEpoch(), &difference))
        return difference;
    return to > from ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// The whole seconds written into identifiers and keys: seconds since 2001-01-01 00:00:00 UTC,
// truncated toward zero. Same as Instant::secondsSince2001 but safe at the ends of the range.
constexpr qint64 wholeSecondsSince2001(Instant instant)
{
    return msecsBetween(Instant::fromMSecsSinceEpoch(Instant::referenceDateMSecs), instant) / 1000;
}

} // namespace vantory::ReminderTime
