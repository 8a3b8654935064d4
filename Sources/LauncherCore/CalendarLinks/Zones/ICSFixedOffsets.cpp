/*
 * Finds the UTC offset in force at a wall-clock time by binary search over the observance starts.
 * Starts and times both become 14-digit decimal numbers, whose numeric order is date order.
 */
#include "LauncherCore/CalendarLinks/Zones/ICSFixedOffsets.h"

#include <algorithm>

namespace vantory {

std::optional<QTimeZone> ICSFixedOffsets::zone(const std::optional<ICSDateComponents>& at) const
{
    if (observances.isEmpty())
        return std::nullopt;
    int offset = observances.last().offset;
    if (at && observances.size() > 1) {
        const qint64 wanted = key(*at);
        // Finds the first start later than the wanted time; the entry before it applies, so a time
        // equal to a start already takes that start's offset.
        const auto after = std::upper_bound(observances.cbegin(), observances.cend(), wanted,
                                            [](qint64 value, const Observance& o) { return value < o.start; });
        offset = after == observances.cbegin() ? observances.first().offset : std::prev(after)->offset;
    }
    return QTimeZone(offset);
}

qint64 ICSFixedOffsets::key(QStringView dtstart)
{
    qint64 value = 0;
    int digits = 0;
    for (const QChar c : dtstart) {
        if (digits == 14)
            break;
        if (c >= u'0' && c <= u'9') {
            value = value * 10 + (c.unicode() - u'0');
            ++digits;
        }
    }
    if (digits < 8)
        return 0;
    // "20240310" gains six zeros and becomes 20240310000000, midnight that day.
    for (; digits < 14; ++digits)
        value *= 10;
    return value;
}

qint64 ICSFixedOffsets::key(const ICSDateComponents& c)
{
    return qint64(c.year) * 10'000'000'000 + qint64(c.month) * 100'000'000 + qint64(c.day) * 1'000'000 + c.hour * 10'000
           + c.minute * 100 + c.second;
}

} // namespace vantory
