/*
 * Adds a duration in two steps: wall-clock days, then seconds rounded to whole milliseconds.
 */
#include "LauncherCore/CalendarLinks/Values/ICSDuration.h"

#include "SharedCore/LocalTimeResolver.h"

#include <cmath>

namespace vantory {

Instant ICSDuration::end(Instant start, const QTimeZone& zone) const
{
    Instant end = start;
    // Zero days skip the wall clock, which cannot tell apart the two instants of an overlap.
    if (days != 0)
        end = LocalTimeResolver::resolve(LocalTimeResolver::wallMSecs(start, zone) + days * 86'400'000, zone);
    return end.addMSecs(std::llround(seconds * 1000));
}

} // namespace vantory
