/*
 * Checks how a date property becomes a date, UTC, zoned or floating value, and where each kind
 * lands on the time line. Lines go through the real ICSParser::parseLine, while a fake zone lookup
 * replaces the calendar's own zones and records what it was asked. Placement and equality are
 * tested on values made directly, so they do not depend on parsing.
 */
#include "LauncherCore/CalendarLinks/Values/ICSDateTime.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace vantory {
namespace {

// Both zones come from the time zone data Qt finds on the machine. The placement cases need their
// 2024 clock changes, and an unknown name would give an invalid zone.
const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");

// Knows the two test zones by name and remembers what it was asked.
class FakeZones final : public ICSTimeZoneLookup {
public:
    std::optional<QTimeZone> timeZone(const QString& tzid, const std::optional<ICSDateComponents>& at) override
    {
        // Recorded before the name is compared, so a test can also see a question that found no
        // zone.
        askedTzid = tzid;
        askedAt = at;
        // The comparison is exact: a name with a space in front is unknown here.
        if (tzid == u"Europe/Berlin")
            return berlin;
        if (tzid == u"America/New_York")
            return newYork;
        return std::nullopt;
    }
    std::optional<QString> askedTzid;
    std::optional<ICSDateComponents> askedAt;
};

// Empty both when the line is no property and when its value is no date. The failing cases below
// therefore use lines that parseLine accepts, which leaves the value as the cause.
std::optional<ICSDateTime> parseLine(const char* line)
{
    const std::optional<ICSProperty> property = ICSParser::parseLine(line);
    if (!property)
        return std::nullopt;
    FakeZones zones;
    return ICSDateTime::parse(*property, zones);
}

// Leaves the time fields and the flag before them at their defaults; at() sets that flag to true
// for values with a time of day.
ICSDateComponents day(int y, int m, int d)
{
    return {y, m, d};
}

ICSDateComponents at(int y, int m, int d, int h, int mi, int s)
{
    return {y, m, d, true, h, mi, s};
}

// The text must be one that Iso8601::parse accepts, since the result is dereferenced without a
// check.
Instant utc(const char* iso)
{
    return *Iso8601::parse(QString::fromLatin1(iso));
}

TEST(ICSDateTime, Parsing)
{
    struct Case {
        const char* line;
        std::optional<ICSDateTime> expected;
    };
    // The form of the value decides the kind: eight digits give a whole day even under
    // VALUE=DATE-TIME, but VALUE=DATE refuses a time. Days are checked against the calendar: 29
    // February exists in 2000 and in year 0, not in 1900. A TZID that the lookup does not know, or
    // an empty one, gives a floating time instead of a failure. Second 60 becomes 59, so 23:59:60
    // stays on its day; 61 is refused.
    const Case cases[] = {
        // Whole days.
        {"DTSTART;VALUE=DATE:20240229", ICSDateTime::makeDate(day(2024, 2, 29))},
        {"DTSTART:20000229", ICSDateTime::makeDate(day(2000, 2, 29))},
        {"DTSTART:00000229", ICSDateTime::makeDate(day(0, 2, 29))},
        {"DTSTART;VALUE=date:20240101", ICSDateTime::makeDate(day(2024, 1, 1))},
        {"DTSTART;VALUE=DATE-TIME:20240101", ICSDateTime::makeDate(day(2024, 1, 1))},
        {"DTSTART:20230229", std::nullopt},
        {"DTSTART:19000229", std::nullopt},
        {"DTSTART:20241301", std::nullopt},
        {"DTSTART:20240100", std::nullopt},
        {"DTSTART:2024010", std::nullopt},
        {"DTSTART:2024-1-1", std::nullopt},
        {"DTSTART;VALUE=DATE:20240101T100000", std::nullopt},
        // UTC, in either case of Z, ignoring a TZID.
        {"DTSTART:20240101T100000Z", ICSDateTime::makeUtc(utc("2024-01-01T10:00:00Z"))},
        {"DTSTART:20240101T100000z", ICSDateTime::makeUtc(utc("2024-01-01T10:00:00Z"))},
        {"DTSTART;TZID=Europe/Berlin:20240101T100000Z", ICSDateTime::makeUtc(utc("2024-01-01T10:00:00Z"))},
        // Zoned and floating.
        {"DTSTART;TZID=Europe/Berlin:20240101T100000", ICSDateTime::makeZoned(at(2024, 1, 1, 10, 0, 0), berlin)},
        {"DTSTART;TZID=Private/Zone:20240101T100000", ICSDateTime::makeFloating(at(2024, 1, 1, 10, 0, 0))},
        {"DTSTART;TZID=:20240101T100000", ICSDateTime::makeFloating(at(2024, 1, 1, 10, 0, 0))},
        {"DTSTART:20240101T100000", ICSDateTime::makeFloating(at(2024, 1, 1, 10, 0, 0))},
        {"DTSTART: \t20240101T100000 ", ICSDateTime::makeFloating(at(2024, 1, 1, 10, 0, 0))},
        // Time fields: a leap second keeps its minute; everything else out of range fails.
        {"DTSTART:20240101T235960", ICSDateTime::makeFloating(at(2024, 1, 1, 23, 59, 59))},
        {"DTSTART:20240101T240000", std::nullopt},
        {"DTSTART:20240101T236000", std::nullopt},
        {"DTSTART:20240101T235961", std::nullopt},
        {"DTSTART:20240230T100000", std::nullopt},
        // Only the basic form.
        {"DTSTART:20240101t100000", std::nullopt},
        {"DTSTART:2024-01-01T10:00:00", std::nullopt},
        {"DTSTART:20240101T1000", std::nullopt},
        {"DTSTART:20240101T100000.5", std::nullopt},
        {"DTSTART:20240101T100000+0100", std::nullopt},
        {"DTSTART:20240101T100000ZZ", std::nullopt},
        {"DTSTART:\xEF\xBC\x92"
         "0240101",
         std::nullopt}, // a full-width digit
        {"DTSTART:", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseLine(c.line), c.expected);
    }
}

TEST(ICSDateTime, TzidGoesToTheTableAsWritten)
{
    FakeZones zones;
    const std::optional<ICSDateTime> value =
        ICSDateTime::parse(*ICSParser::parseLine("DTSTART;TZID=\" Europe/Berlin\":20240701T083000"), zones);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->kind(), ICSDateTime::Kind::floating); // the fake does not trim, nor may the reader
    EXPECT_EQ(zones.askedTzid, QStringLiteral(" Europe/Berlin"));
    // The lookup also receives the local date and time, as a zone's rules may depend on it.
    EXPECT_EQ(zones.askedAt, at(2024, 7, 1, 8, 30, 0));
}

TEST(ICSDateTime, PlacingInTime)
{
    struct Case {
        const char* label;
        ICSDateTime value;
        // Used only for whole days and floating times; zoned and UTC values must ignore it.
        QTimeZone defaultZone;
        const char* expectedUtc;
    };
    // In a gap and in an overlap alike, the offset from before the change applies. Berlin's 02:30
    // on 31 March does not exist; with the earlier +1 hour it becomes 01:30 UTC. On 27 October
    // 02:30 comes twice, and the summer offset of +2 hours picks the first, 00:30 UTC. New York
    // follows the same rule with -5 hours in March and -4 in November. A whole day starts at local
    // midnight, so 10 March there begins at 05:00 UTC, before that day's change.
    const Case cases[] = {
        {"whole day at New York midnight", ICSDateTime::makeDate(day(2024, 3, 10)), newYork, "2024-03-10T05:00:00Z"},
        {"whole day at Berlin midnight", ICSDateTime::makeDate(day(2024, 7, 1)), berlin, "2024-06-30T22:00:00Z"},
        {"floating in Berlin's gap", ICSDateTime::makeFloating(at(2024, 3, 31, 2, 30, 0)), berlin,
         "2024-03-31T01:30:00Z"},
        {"floating in Berlin's overlap", ICSDateTime::makeFloating(at(2024, 10, 27, 2, 30, 0)), berlin,
         "2024-10-27T00:30:00Z"},
        {"floating in New York's gap", ICSDateTime::makeFloating(at(2024, 3, 10, 2, 30, 0)), newYork,
         "2024-03-10T07:30:00Z"},
        {"floating in New York's overlap", ICSDateTime::makeFloating(at(2024, 11, 3, 1, 30, 0)), newYork,
         "2024-11-03T05:30:00Z"},
        {"zoned Berlin gap, whatever the default", ICSDateTime::makeZoned(at(2024, 3, 31, 2, 30, 0), berlin), newYork,
         "2024-03-31T01:30:00Z"},
        {"zoned New York overlap", ICSDateTime::makeZoned(at(2024, 11, 3, 1, 30, 0), newYork), berlin,
         "2024-11-03T05:30:00Z"},
        {"utc ignores the default", ICSDateTime::makeUtc(utc("2024-01-01T10:00:00Z")), berlin, "2024-01-01T10:00:00Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Iso8601::format(c.value.date(c.defaultZone)), QLatin1String(c.expectedUtc));
    }
    // Year 0 exists here (1 BC): its first day is 366 days before 1 January of year 1.
    EXPECT_EQ(ICSDateTime::makeDate(day(0, 1, 1)).date(QTimeZone::utc()).msecsSinceEpoch(), -62'167'219'200'000);
}

TEST(ICSDateTime, EqualityKindsAndZones)
{
    const ICSDateComponents tenInBerlin = at(2024, 1, 1, 10, 0, 0);
    const ICSDateTime zoned = ICSDateTime::makeZoned(tenInBerlin, berlin);
    // 10:00 in Berlin in January is 09:00 UTC. The zone passed here has no effect, as the value
    // carries its own.
    const ICSDateTime sameInstantUtc = ICSDateTime::makeUtc(zoned.date(QTimeZone::utc()));
    EXPECT_EQ(sameInstantUtc.date(newYork), zoned.date(newYork));
    // Equality covers the kind as well as the instant, so two values for the same moment can
    // differ.
    EXPECT_NE(sameInstantUtc, zoned);
    EXPECT_NE(ICSDateTime::makeZoned(tenInBerlin, newYork), zoned);
    // A zone object built separately from the same name must compare equal, so identity plays no
    // part.
    EXPECT_EQ(ICSDateTime::makeZoned(tenInBerlin, QTimeZone("Europe/Berlin")), zoned);
    // Both hold the same components without a time, which leaves the kind as the only difference.
    EXPECT_NE(ICSDateTime::makeFloating(day(2024, 1, 1)), ICSDateTime::makeDate(day(2024, 1, 1)));

    EXPECT_EQ(zoned.timeZone(), berlin);
    EXPECT_EQ(sameInstantUtc.timeZone(), QTimeZone::utc());
    // Floating times and whole days have no zone of their own; a caller must supply one to date().
    EXPECT_EQ(ICSDateTime::makeFloating(tenInBerlin).timeZone(), std::nullopt);
    EXPECT_EQ(ICSDateTime::makeDate(day(2024, 1, 1)).timeZone(), std::nullopt);
    EXPECT_TRUE(ICSDateTime::makeDate(day(2024, 1, 1)).isDateOnly());
    EXPECT_FALSE(ICSDateTime::makeFloating(tenInBerlin).isDateOnly());
}

} // namespace
} // namespace vantory
