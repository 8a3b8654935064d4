/*
 * Works out the span a feed is expanded over and picks from an expanded feed the occurrences that
 * touch a window. The span is counted in calendar days of the zone, then widened to the window.
 * The lookup bisects twice by start, so the ready occurrences must be sorted by it.
 */
#include "LauncherCore/CalendarLinks/Feeds/FeedHorizon.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace vantory::FeedHorizon {

namespace {

Instant dayStart(const QDate& date, const QTimeZone& zone, Instant fallback)
{
    const QDateTime start = date.startOfDay(zone);
    return start.isValid() ? Instant::fromDateTime(start) : fallback;
}

} // namespace

DateInterval covering(const DateInterval& window, Instant now, const QTimeZone& zone)
{
    const QDate today = now.toDateTime(zone).date();
    const Instant day0 = dayStart(today, zone, now);
    // Going by date keeps the edge on a day's start across clock changes; 86400-second steps from
    // day0 serve only when that start is invalid.
    const Instant back = dayStart(today.addDays(-daysBack), zone, day0.addSecs(-qint64(daysBack) * 86400));
    const Instant ahead = dayStart(today.addDays(daysAhead + 1), zone, day0.addSecs(qint64(daysAhead + 1) * 86400));
    return {std::min(back, window.start), std::max(ahead, window.end)};
}

bool covers(const DateInterval& horizon, const DateInterval& window)
{
    return horizon.start <= window.start && horizon.end >= window.end;
}

int year(Instant now, const QTimeZone& zone)
{
    return now.toDateTime(zone).date().year();
}

QList<ICSOccurrence> occurrences(const FeedWork::Ready& ready, const DateInterval& window)
{
    const QList<ICSOccurrenceRef>& refs = ready.occurrences;
    // Rounded up so that no long occurrence is missed: a longest of 1.0004 s reaches back 1001 ms.
    const Instant lower = window.start.addMSecs(-qint64(std::ceil(ready.longest * 1000.0)));
    const auto lo =
        std::partition_point(refs.begin(), refs.end(), [&](const ICSOccurrenceRef& ref) { return ref.start < lower; });
    const auto hi = std::partition_point(refs.begin(), refs.end(),
                                         [&](const ICSOccurrenceRef& ref) { return ref.start < window.end; });
    QList<ICSOccurrence> found;
    for (auto it = lo; it < hi; ++it) {
        const ICSOccurrenceRef& ref = *it;
        // For a window from 10:00 to 11:00, an occurrence from 09:00 to 10:00 is out, but one
        // without length at 10:00 is in.
        const bool inside = ref.end > ref.start ? ref.start < window.end && ref.end > window.start
                                                : ref.start >= window.start && ref.start < window.end;
        if (!inside || ref.event < 0 || ref.event >= ready.events.size())
            continue;
        const qsizetype index = ref.event;
        found.append({ready.events[index], ref.start, ref.end, ref.originalStart, ref.isAllDay,
                      index < ready.digests.size() ? ready.digests[index] : nullptr});
    }
    return found;
}

} // namespace vantory::FeedHorizon
