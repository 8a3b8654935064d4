/*
 * The default answer is nullopt, which a caller can tell apart from an empty list.
 */
#include "LauncherCore/Calendars/CalendarProviding.h"

namespace vantory {

QCoro::Task<std::optional<QList<Meeting>>> CalendarProviding::meetingsInHand(qint64, qint64, bool, bool, bool,
                                                                             QSet<QString>)
{
    co_return std::nullopt;
}

} // namespace vantory
