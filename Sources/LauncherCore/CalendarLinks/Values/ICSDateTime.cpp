/*
 * Reads a property's value into one of four kinds of date and turns it into an instant on request.
 * parse checks the text through dateComponents and picks the kind; the make functions then store
 * either epoch milliseconds or the packed written fields in the same number, so kind_ has to be
 * known before that number is read. date resolves zoned, floating and whole-day values as wall
 * times, while a utc value comes back as it is.
 */
#include "LauncherCore/CalendarLinks/Values/ICSDateTime.h"

#include "SharedCore/AsciiDigits.h"
#include "SharedCore/CivilDate.h"
#include "SharedCore/LocalTimeResolver.h"
#include "SharedCore/WhiteSpace.h"

namespace vantory {

namespace {

// YYYYMMDD, or YYYYMMDDTHHMMSS with `hasTime`. Every accepted character is ASCII, so counting
// UTF-16 units here counts the bytes of the UTF-8 form.
std::optional<ICSDateComponents> dateComponents(QStringView text, bool hasTime)
{
    // The exact length is settled first, so the fixed offsets below, text[8] included, lie inside
    // the text.
    if (text.size() != (hasTime ? 15 : 8))
        return std::nullopt;
    const auto year = AsciiDigits::field(text, 0, 4);
    const auto month = AsciiDigits::field(text, 4, 2);
    const auto day = AsciiDigits::field(text, 6, 2);
    // The month range is tested before daysInMonth is asked: 20231301 stops at the month, 20230230
    // at the day.
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1
        || *day > CivilDate::daysInMonth(*year, *month))
        return std::nullopt;
    ICSDateComponents components{*year, *month, *day};
    if (!hasTime)
        return components;
    if (text[8] != u'T')
        return std::nullopt;
    const auto hour = AsciiDigits::field(text, 9, 2);
    const auto minute = AsciiDigits::field(text, 11, 2);
    const auto second = AsciiDigits::field(text, 13, 2);
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    components.hasTime = true;
    components.hour = *hour;
    components.minute = *minute;
    components.second = *second == 60 ? 59 : *second; // a leap second keeps its minute
    return components;
}

} // namespace

qint64 ICSDateTime::pack(const ICSDateComponents& components)
{
    // Only the reader makes these, from four-digit years and checked one- or two-digit fields.
    Q_ASSERT(components.year >= -32768 && components.year <= 32767);
    const auto field = [](int value, int shift) {
        Q_ASSERT(value >= 0 && value <= 255);
        return quint64(quint8(value)) << shift;
    };
    // The fields do not overlap, so equal components give equal numbers, which operator== relies
    // on. For 20240305T093000 the year 2024 fills bits 0 to 15, month 3 starts at bit 16, day 5 at
    // 24, hour 9 at 32, minute 30 at 40, and the time flag is bit 56.
    return qint64(quint64(quint16(qint16(components.year))) | field(components.month, 16) | field(components.day, 24)
                  | field(components.hour, 32) | field(components.minute, 40) | field(components.second, 48)
                  | (quint64(components.hasTime) << 56));
}

ICSDateComponents ICSDateTime::unpack(qint64 value)
{
    const quint64 bits = quint64(value);
    const auto field = [bits](int shift) { return int(quint8(bits >> shift)); };
    // The order follows the members of ICSDateComponents, with hasTime between day and hour; the
    // qint16 cast restores the year's sign.
    return {int(qint16(quint16(bits))), field(16), field(24), bool((bits >> 56) & 1), field(32), field(40), field(48)};
}

ICSDateTime ICSDateTime::makeUtc(Instant instant)
{
    return ICSDateTime(Kind::utc, instant.msecsSinceEpoch(), QTimeZone::utc());
}

ICSDateTime ICSDateTime::makeZoned(const ICSDateComponents& components, const QTimeZone& zone)
{
    return ICSDateTime(Kind::zoned, pack(components), zone);
}

ICSDateTime ICSDateTime::makeFloating(const ICSDateComponents& components)
{
    return ICSDateTime(Kind::floating, pack(components), {});
}

ICSDateTime ICSDateTime::makeDate(const ICSDateComponents& components)
{
    return ICSDateTime(Kind::date, pack(components), {});
}

std::optional<ICSDateTime> ICSDateTime::parse(const ICSProperty& property, ICSTimeZoneLookup& zones)
{
    const QStringView text = WhiteSpace::trimmedWhitespaceView(property.value);
    const auto value = property.parameters.constFind(QStringLiteral("VALUE"));
    const bool valueIsDate = value != property.parameters.constEnd() && value->toUpper() == u"DATE";
    // VALUE=DATE forces the whole-day form, so a value with a time gives nothing under it; eight
    // characters without a T are a day even without VALUE.
    if (valueIsDate || (text.size() == 8 && !text.contains(u'T'))) {
        if (const auto components = dateComponents(text, false))
            return makeDate(*components);
        return std::nullopt;
    }
    QStringView rest = text;
    const bool isUtc = rest.endsWith(u'Z') || rest.endsWith(u'z');
    if (isUtc)
        rest.chop(1);
    const std::optional<ICSDateComponents> components = dateComponents(rest, true);
    if (!components)
        return std::nullopt;
    // The Z wins over a TZID: this wall clock is UTC, so its milliseconds already count from the
    // epoch.
    if (isUtc)
        return makeUtc(Instant::fromMSecsSinceEpoch(components->wallMSecs()));
    if (const auto tzid = property.parameters.constFind(QStringLiteral("TZID"));
        tzid != property.parameters.constEnd() && !tzid->isEmpty()) {
        // A TZID that finds no zone falls through to a floating time instead of rejecting the
        // value.
        if (const std::optional<QTimeZone> zone = zones.timeZone(*tzid, components))
            return makeZoned(*components, *zone);
    }
    return makeFloating(*components);
}

Instant ICSDateTime::date(const QTimeZone& defaultZone) const
{
    switch (kind_) {
    case Kind::utc:
        return instant();
    case Kind::zoned:
        return LocalTimeResolver::resolve(components().wallMSecs(), zone_);
    case Kind::floating:
    case Kind::date:
        break;
    }
    return LocalTimeResolver::resolve(components().wallMSecs(), defaultZone);
}

std::optional<QTimeZone> ICSDateTime::timeZone() const
{
    if (kind_ == Kind::utc || kind_ == Kind::zoned)
        return zone_;
    return std::nullopt;
}

bool operator==(const ICSDateTime& a, const ICSDateTime& b)
{
    // Kinds go first because the same number means different things for utc and the others.
    if (a.kind_ != b.kind_)
        return false;
    switch (a.kind_) {
    case ICSDateTime::Kind::utc:
        return a.value_ == b.value_;
    case ICSDateTime::Kind::zoned:
        return a.value_ == b.value_ && a.zone_ == b.zone_;
    case ICSDateTime::Kind::floating:
    case ICSDateTime::Kind::date:
        break;
    }
    return a.value_ == b.value_;
}

} // namespace vantory
