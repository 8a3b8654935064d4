/*
 * Builds the key from the zone's id and its UTC offset at the reference date, independent of the
 * current time.
 */
#include "LauncherCore/CalendarLinks/Feeds/ZoneKey.h"

#include "SharedCore/Instant.h"

#include <QDateTime>

namespace vantory::FeedWork {

ZoneKey ZoneKey::of(const QTimeZone& zone)
{
    const QDateTime reference = QDateTime::fromMSecsSinceEpoch(Instant::referenceDateMSecs, QTimeZone::utc());
    return ZoneKey{QString::fromUtf8(zone.id()), zone.offsetFromUtc(reference)};
}

} // namespace vantory::FeedWork
