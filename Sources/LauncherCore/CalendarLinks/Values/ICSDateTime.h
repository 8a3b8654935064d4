#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSProperty.h"
#include "LauncherCore/CalendarLinks/Values/ICSDateComponents.h"
#include "LauncherCore/CalendarLinks/Values/ICSTimeZoneLookup.h"
#include "SharedCore/Instant.h"

#include <QTimeZone>

#include <optional>

namespace vantory {

// A date or date-time of a feed as it was written, so that recurrence can step in local time:
//  - utc: written with a trailing Z, an instant;
//  - zoned: a wall-clock time whose TZID named a zone;
//  - floating: a wall-clock time without a usable TZID;
//  - date: a whole day.
// It becomes an instant only when asked, with a default zone for floating times and days.
class ICSDateTime {
public:
    enum class Kind : quint8 { utc, zoned, floating, date };

    static ICSDateTime makeUtc(Instant instant);
    static ICSDateTime makeZoned(const ICSDateComponents& components, const QTimeZone& zone);
    static ICSDateTime makeFloating(const ICSDateComponents& components);
    static ICSDateTime makeDate(const ICSDateComponents& components);

    // Reads the basic forms only (YYYYMMDD, YYYYMMDDTHHMMSS with an optional Z); anything else,
    // or an impossible date, gives nothing.
    static std::optional<ICSDateTime> parse(const ICSProperty& property, ICSTimeZoneLookup& zones);

    // The instant: floating times and whole days (at their midnight) are placed in `defaultZone`.
    // Wall times in a gap or overlap follow LocalTimeResolver.
    Instant date(const QTimeZone& defaultZone) const;

    Kind kind() const { return kind_; }
    bool isDateOnly() const { return kind_ == Kind::date; }
    // UTC for utc, the zone for zoned, nothing for floating times and days.
    std::optional<QTimeZone> timeZone() const;
    // The instant of a utc value.
    Instant instant() const { return kind_ == Kind::utc ? Instant::fromMSecsSinceEpoch(value_) : Instant(); }
    // The written date and time of the zoned, floating and date kinds.
    ICSDateComponents components() const { return kind_ == Kind::utc ? ICSDateComponents() : unpack(value_); }

    // Same kind and equal payload; a utc value never equals a zoned one of the same instant.
    friend bool operator==(const ICSDateTime& a, const ICSDateTime& b);

private:
    ICSDateTime(Kind kind, qint64 value, const QTimeZone& zone)
        : zone_(zone),
          value_(value),
          kind_(kind)
    {
    }

    // Every feed event holds several of these, so the written fields share one number with the
    // instant of a utc value: the year in 16 bits, the other fields (one or two digits) in 8 each.
    static qint64 pack(const ICSDateComponents& components);
    static ICSDateComponents unpack(qint64 value);

    QTimeZone zone_;
    qint64 value_;
    Kind kind_;
};

} // namespace vantory
