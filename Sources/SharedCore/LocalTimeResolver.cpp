#include "SharedCore/LocalTimeResolver.h"

#include "SharedCore/CivilDate.h"

#include <QDateTime>

#include <algorithm>

namespace vantory::LocalTimeResolver {

namespace {

constexpr qint64 msecsPerDay = 86'400'000;
// Julian day of 1970-01-01.
constexpr qint64 epochJulianDay = 2'440'588;

qint64 offsetMSecsAt(const QTimeZone& zone, qint64 utcMSecs)
{
    return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::UTC))) * 1000;
}

} // namespace

Instant resolve(qint64 wallMSecs, const QTimeZone& zone)
{
    // The offsets a day either side bracket any change that can touch this wall time (offsets stay
    // within ±14 h and no gap is longer than a day). Each offset gives one candidate instant, which
    // is real only if that offset is the one in force there.
    const qint64 before = offsetMSecsAt(zone, wallMSecs - msecsPerDay);
    const qint64 after = offsetMSecsAt(zone, wallMSecs + msecsPerDay);
    const qint64 withBefore = wallMSecs - before;
    const qint64 withAfter = wallMSecs - after;
    const bool beforeHolds = offsetMSecsAt(zone, withBefore) == before;
    const bool afterHolds = offsetMSecsAt(zone, withAfter) == after;
    if (beforeHolds && afterHolds)
        return Instant::fromMSecsSinceEpoch(std::min(withBefore, withAfter)); // overlap: earlier
    if (afterHolds)
        return Instant::fromMSecsSinceEpoch(withAfter);
    // Either the time is plain (before holds) or it lies in a gap: both use the earlier offset.
    return Instant::fromMSecsSinceEpoch(withBefore);
}

Instant resolve(QDate date, QTime time, const QTimeZone& zone)
{
    const qint64 wall = (date.toJulianDay() - epochJulianDay) * msecsPerDay + time.msecsSinceStartOfDay();
    return resolve(wall, zone);
}

qint64 wallMSecs(Instant instant, const QTimeZone& zone)
{
    return instant.msecsSinceEpoch() + offsetMSecsAt(zone, instant.msecsSinceEpoch());
}

qint64 localDay(Instant instant, const QTimeZone& zone)
{
    return CivilDate::dayOfWallMSecs(wallMSecs(instant, zone));
}

} // namespace vantory::LocalTimeResolver
