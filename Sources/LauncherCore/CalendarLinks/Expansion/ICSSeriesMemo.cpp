/*
 * Keeps the checkpoints of a rule series and finds the nearest one at or before a day. record()
 * ignores a period not beyond the last one, and the binary search in lookup() relies on that
 * rising order.
 */
#include "LauncherCore/CalendarLinks/Expansion/ICSSeriesMemo.h"

#include <algorithm>

namespace vantory {

ICSSeriesMemo::Lookup ICSSeriesMemo::lookup(qint64 atOrBeforeDay) const
{
    // Checkpoints rise in period and therefore in day.
    const auto after = std::upper_bound(checkpoints_.cbegin(), checkpoints_.cend(), atOrBeforeDay,
                                        [](qint64 day, const Checkpoint& c) { return day < c.day; });
    // Every checkpoint lies after the day, or there is none; the end is still reported.
    if (after == checkpoints_.cbegin())
        return {std::nullopt, end};
    return {*std::prev(after), end};
}

void ICSSeriesMemo::record(const Checkpoint& checkpoint)
{
    if (checkpoints_.isEmpty() || checkpoint.period > checkpoints_.last().period)
        checkpoints_.append(checkpoint);
}

} // namespace vantory
