#pragma once

#include "SharedCore/Instant.h"

#include <QTimeZone>
#include <QtGlobal>

namespace vantory {

// A nominal duration as RFC 5545 counts it: whole days (a week is seven) that follow the wall
// clock, then elapsed seconds. Both carry the sign of the whole duration.
struct ICSDuration {
    // The most a feed may write, days and seconds together: 3,660,000 days.
    static constexpr qint64 maxApproximateSeconds = 316'224'000'000;

    qint64 days = 0;
    double seconds = 0;

    double approximateSeconds() const { return seconds + double(days) * 86'400; }

    // The instant this long after `start`: the days move the date on the wall clock of `zone`,
    // so a day across a daylight-saving change keeps the local time; then the seconds elapse.
    Instant end(Instant start, const QTimeZone& zone) const;

    friend bool operator==(const ICSDuration&, const ICSDuration&) = default;
};

} // namespace vantory
