#pragma once

#include "LauncherCore/Calendars/CalendarReadCoverage.h"
#include "LauncherCore/Meetings/Meeting.h"

#include <QList>

namespace vantory {

// What a calendar provider's fetch gives: the meetings, and which calendars it read through, so
// that a meeting missing from `meetings` is known to be gone only where its calendar was read.
struct CalendarFetchResult {
    QList<Meeting> meetings{};
    CalendarReadCoverage coverage{};

    friend bool operator==(const CalendarFetchResult&, const CalendarFetchResult&) = default;
};

} // namespace vantory
