#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <QtGlobal>

#include <compare>

namespace vantory {

// A point in time: whole milliseconds since the Unix epoch, UTC. The one time value of the core;
// QDateTime appears only where a zone or a text is needed.
class Instant {
public:
    constexpr Instant() = default;

    static constexpr Instant fromMSecsSinceEpoch(qint64 ms) { return Instant(ms); }
    static constexpr Instant fromSecsSinceEpoch(qint64 s) { return Instant(s * 1000); }
    // The reference date of the stored identifiers: 2001-01-01 00:00:00 UTC.
    static constexpr qint64 referenceDateMSecs = 978'307'200'000;
    static constexpr Instant fromSecondsSince2001(qint64 s) { return Instant(referenceDateMSecs + s * 1000); }
    static Instant fromDateTime(const QDateTime& dateTime) { return Instant(dateTime.toMSecsSinceEpoch()); }
    static Instant now() { return Instant(QDateTime::currentMSecsSinceEpoch()); }

    constexpr qint64 msecsSinceEpoch() const { return ms_; }
    // Whole seconds since 2001-01-01 UTC, truncated toward zero (so -0.5 s gives 0).
    constexpr qint64 secondsSince2001() const { return (ms_ - referenceDateMSecs) / 1000; }
    QDateTime toDateTime(const QTimeZone& zone) const { return QDateTime::fromMSecsSinceEpoch(ms_, zone); }
    QDateTime toUtc() const { return QDateTime::fromMSecsSinceEpoch(ms_, QTimeZone::utc()); }

    constexpr Instant addMSecs(qint64 ms) const { return Instant(ms_ + ms); }
    constexpr Instant addSecs(qint64 s) const { return Instant(ms_ + s * 1000); }
    constexpr qint64 msecsTo(Instant other) const { return other.ms_ - ms_; }
    // Seconds from this instant to another, with the millisecond fraction.
    constexpr double secondsTo(Instant other) const { return double(other.ms_ - ms_) / 1000.0; }

    friend constexpr bool operator==(Instant, Instant) = default;
    friend constexpr auto operator<=>(Instant, Instant) = default;

private:
    constexpr explicit Instant(qint64 ms) : ms_(ms) { }
    qint64 ms_ = 0;
};

inline size_t qHash(Instant instant, size_t seed = 0) noexcept
{
    return ::qHash(instant.msecsSinceEpoch(), seed);
}

} // namespace vantory
