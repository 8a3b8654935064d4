#pragma once

#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrence.h"
#include "LauncherCore/CalendarLinks/Feeds/Ready.h"
#include "SharedCore/DateInterval.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QTimeZone>

namespace vantory::FeedHorizon {

// Days before the start of today that an expansion covers, and days after today (the horizon
// ends at the start of today plus 63 days).
inline constexpr int daysBack = 14;
inline constexpr int daysAhead = 62;

// The span a feed is expanded over: from the start of today (in `zone`) minus 14 days to the
// start of today plus 63 days, widened to the window where it reaches further.
DateInterval covering(const DateInterval& window, Instant now, const QTimeZone& zone);
// The horizon starts no later and ends no earlier than the window.
bool covers(const DateInterval& horizon, const DateInterval& window);
// The Gregorian year of `now` in `zone`.
int year(Instant now, const QTimeZone& zone);

// The ready record's occurrences that touch the window, found by bisection (widened by the
// longest occurrence, so long events that began before the window are found). An occurrence
// without length is inside when its start is; the window's end is never inside.
QList<ICSOccurrence> occurrences(const FeedWork::Ready& ready, const DateInterval& window);

} // namespace vantory::FeedHorizon
