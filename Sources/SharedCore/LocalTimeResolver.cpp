#include "SharedCore/LocalTimeResolver.h"

#include "SharedCore/CivilDate.h"

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantory::LocalTimeResolver {

namespace {

constexpr qint64 msecsPerDay = 86'400'000;
// Julian day of 1970-01-01.
constexpr qint64 epochJulianDay = 2'440'588;

qint64 zoneOffsetMSecs(const QTimeZone& zone, qint64 utcMSecs)
{
    return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::UTC))) * 1000;
}

// Asking the zone database for each offset is most of the cost of expanding a feed (every
// resolution asks four times), so the offsets of a zone with transitions are read once per span
// of about a year, from the zone's transitions in it, and answered from there. Qt lists a zone's
// transitions only as far as its database file does (to 2037), while its offsets follow the
// zone's rule beyond: spans after the last listed transition of a zone that changes on are asked
// of the zone directly. Each thread keeps its own spans; a few hundred cover every zone and year
// one expansion meets.
constexpr int spanBits = 35; // 2^35 ms, about 398 days
constexpr std::size_t maxSpans = 512;
constexpr qint64 unbounded = std::numeric_limits<qint64>::max();

struct Span {
    qint64 offset = 0; // in force at the span's start
    std::vector<std::pair<qint64, qint64>> changes; // (UTC ms, offset ms) inside the span, ascending
};

struct Zone {
    qint64 listedUntil = unbounded; // spans ending after this are not read from the list
    std::unordered_map<qint64, Span> spans;
};

struct ByteArrayHash {
    std::size_t operator()(const QByteArray& bytes) const { return qHash(bytes); }
};

qint64 listedUntil(const QTimeZone& zone)
{
    const QDateTime farFuture(QDate(2300, 1, 1), QTime(0, 0), Qt::UTC);
    const QTimeZone::OffsetDataList listed =
        zone.transitions(QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC), farFuture);
    const QTimeZone::OffsetData last = zone.previousTransition(farFuture);
    if (!last.atUtc.isValid())
        return unbounded; // no change at all after 1900
    if (listed.isEmpty())
        return std::numeric_limits<qint64>::min();
    const qint64 lastListed = listed.last().atUtc.toMSecsSinceEpoch();
    return last.atUtc.toMSecsSinceEpoch() > lastListed ? lastListed : unbounded;
}

Span readSpan(const QTimeZone& zone, qint64 from, qint64 to)
{
    Span span;
    span.offset = zoneOffsetMSecs(zone, from);
    const QTimeZone::OffsetDataList transitions = zone.transitions(QDateTime::fromMSecsSinceEpoch(from + 1, Qt::UTC),
                                                                   QDateTime::fromMSecsSinceEpoch(to - 1, Qt::UTC));
    for (const QTimeZone::OffsetData& transition : transitions) {
        const qint64 at = transition.atUtc.toMSecsSinceEpoch();
        if (at > from && at < to && (span.changes.empty() || at > span.changes.back().first))
            span.changes.emplace_back(at, qint64(transition.offsetFromUtc) * 1000);
    }
    return span;
}

// The span of `zone` holding `utcMSecs`, or nothing where the zone must be asked itself.
const Span* spanAt(const QTimeZone& zone, qint64 utcMSecs)
{
    thread_local std::unordered_map<QByteArray, Zone, ByteArrayHash> zones;
    thread_local std::size_t spanCount = 0;
    thread_local const Span* last = nullptr;
    thread_local QByteArray lastZone;
    thread_local qint64 lastIndex = 0;

    const qint64 index = utcMSecs >> spanBits;
    const QByteArray id = zone.id();
    if (last && lastIndex == index && lastZone == id)
        return last;
    if (spanCount >= maxSpans) {
        zones.clear();
        spanCount = 0;
        last = nullptr;
    }
    auto known = zones.find(id);
    if (known == zones.end())
        known = zones.emplace(id, Zone{listedUntil(zone), {}}).first;
    Zone& entry = known->second;
    const qint64 from = index * (qint64(1) << spanBits);
    const qint64 to = from + (qint64(1) << spanBits); // exclusive
    if (to > entry.listedUntil)
        return nullptr;
    auto found = entry.spans.find(index);
    if (found == entry.spans.end()) {
        found = entry.spans.emplace(index, readSpan(zone, from, to)).first;
        ++spanCount;
    }
    last = &found->second;
    lastZone = id;
    lastIndex = index;
    return last;
}

qint64 offsetMSecsAt(const QTimeZone& zone, qint64 utcMSecs)
{
    // Zones without transitions (UTC, fixed offsets, invalid zones) answer quickly themselves.
    if (!zone.hasTransitions())
        return zoneOffsetMSecs(zone, utcMSecs);
    const Span* span = spanAt(zone, utcMSecs);
    if (!span)
        return zoneOffsetMSecs(zone, utcMSecs);
    const auto after =
        std::upper_bound(span->changes.begin(), span->changes.end(), utcMSecs,
                         [](qint64 at, const std::pair<qint64, qint64>& change) { return at < change.first; });
    return after == span->changes.begin() ? span->offset : std::prev(after)->second;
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
