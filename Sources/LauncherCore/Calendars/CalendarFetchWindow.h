#pragma once

#include "SharedCore/Instant.h"

#include <QTimeZone>

namespace vantory {

// The span a calendar provider reads: from the start of today minus `daysBack` days to the start
// of today plus `daysAhead` + 1 days, in `zone`. A bound that cannot be formed falls back to `now`
// (start) or `now` plus one day (end).
struct CalendarFetchWindow {
    Instant start;
    Instant end;

    static CalendarFetchWindow make(Instant now, const QTimeZone& zone, qint64 daysAhead, qint64 daysBack);

    friend bool operator==(const CalendarFetchWindow&, const CalendarFetchWindow&) = default;
};

} // namespace vantory
