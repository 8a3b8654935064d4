/*
 * Gives each list order a raw text for storage and a separate text for display, so the wording
 * shown can change without affecting stored values.
 */
#include "SettingsCore/Record/MeetingListOrder.h"

namespace vantory {

QString rawValue(MeetingListOrder value)
{
    switch (value) {
    case MeetingListOrder::upcomingFirst:
        return QStringLiteral("upcomingFirst");
    case MeetingListOrder::earliestFirst:
        return QStringLiteral("earliestFirst");
    }
    // A new enumerator needs a case in both functions, or it ends up here.
    Q_UNREACHABLE();
    return {};
}

QString displayName(MeetingListOrder value)
{
    switch (value) {
    case MeetingListOrder::upcomingFirst:
        return QStringLiteral("Upcoming first");
    case MeetingListOrder::earliestFirst:
        return QStringLiteral("Earliest first");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
