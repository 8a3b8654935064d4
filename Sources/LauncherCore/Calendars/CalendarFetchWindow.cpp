#include "LauncherCore/Calendars/CalendarFetchWindow.h"

#include <QDate>
#include <QDateTime>

namespace vantory {

CalendarFetchWindow CalendarFetchWindow::make(Instant now, const QTimeZone& zone, qint64 daysAhead, qint64 daysBack)
{
    const QDate today = now.toDateTime(zone).date();
    // startOfDay gives the first moment of the day, also when midnight falls into a gap.
    const QDateTime start = today.addDays(-daysBack).startOfDay(zone);
    const QDateTime end = today.addDays(daysAhead + 1).startOfDay(zone);
    return {
        start.isValid() ? Instant::fromDateTime(start) : now,
        end.isValid() ? Instant::fromDateTime(end) : now.addSecs(86400),
    };
}

} // namespace vantory
