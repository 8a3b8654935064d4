/*
 * Checks how a table built from one calendar, a local zone and a current time resolves the TZIDs
 * of date values. A known zone name wins; otherwise the calendar's own VTIMEZONE rules are matched
 * against real zones, then reduced to a fixed offset, and failing that the value is floating. The
 * table remembers its answers and limits its matching attempts, whereas fall-back messages are
 * limited per process. The tests therefore look at the outcome, the number of attempts and the
 * messages together.
 */
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneTable.h"
#include "ICSZoneFixtures.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Values/ICSDateTime.h"
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneResolver.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using test::euRules;
using test::observance;
using test::vtimezone;

const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");
// A fixed current time keeps the tests independent of the day they run; it makes 2024 the year in
// which rules are compared with real zones.
const Instant june2024 = *Iso8601::parse(QStringLiteral("2024-06-01T12:00:00Z"));

// What a TZID became for one value: a zone's name, a fixed offset, or floating.
struct Outcome {
    // The last kind means that the line gave no date value at all, which must not be mistaken for
    // a floating one.
    enum class Kind { named, fixed, floating, unreadable };
    Kind kind;
    QByteArray id;
    int offset = 0;
    // Compares kind, id and offset together, so a fixed zone with the wrong offset fails as surely
    // as a wrong kind.
    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend void PrintTo(const Outcome& o, std::ostream* os)
    {
        *os << int(o.kind) << ' ' << o.id.toStdString() << ' ' << o.offset;
    }
};

Outcome named(const char* id)
{
    return {Outcome::Kind::named, id};
}
Outcome fixed(int offset)
{
    return {Outcome::Kind::fixed, {}, offset};
}
const Outcome floating{Outcome::Kind::floating, {}};

// Asks the table by way of ICSDateTime::parse, so the tests also cover how a TZID is taken from
// the property line. The line must be one that parseLine accepts, because its result is
// dereferenced unchecked.
Outcome read(ICSTimeZoneTable& table, const QByteArray& line)
{
    const std::optional<ICSDateTime> value = ICSDateTime::parse(*ICSParser::parseLine(line), table);
    if (!value)
        return {Outcome::Kind::unreadable, {}};
    // Date and UTC values would end up here as well; the lines in these tests have a time and no
    // Z, so for them this means floating.
    if (value->kind() != ICSDateTime::Kind::zoned)
        return floating;
    const QTimeZone zone = *value->timeZone();
    // Fixed-offset zones carry no transitions and no zone-database name.
    if (!zone.hasTransitions() && zone.id().startsWith("UTC"))
        return fixed(zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)));
    return named(zone.id().constData());
}

class ICSTimeZoneTableTest : public ::testing::Test {
protected:
    void SetUp() override { ICSLogOnce::resetForTesting(); }
    void TearDown() override { ICSLogOnce::resetForTesting(); }

    // Keeps the lines of the time zone category alone, so that other logging during a parse can't
    // upset the exact comparisons.
    QStringList fallbackMessages()
    {
        QStringList messages;
        for (const auto& line : log.sink().lines()) {
            if (line.category == u"ics-timezone")
                messages.append(line.message);
        }
        return messages;
    }

    test::ScopedLogCapture log;
};

TEST_F(ICSTimeZoneTableTest, KnownNamesWinOverDefinitions)
{
    // A feed's own definition of a known name is not consulted.
    const ICSComponent calendar = test::calendar(
        vtimezone("Europe/Berlin", observance("STANDARD", "19700101T000000", "", "+0500", "+0500"))
        + vtimezone("W. Europe Standard Time", observance("STANDARD", "19700101T000000", "", "+0500", "+0500")));
    // New York as the local zone and +0500 in the definitions make a wrong source visible: neither
    // could produce the Berlin answers below.
    ICSTimeZoneTable table(calendar, newYork, june2024);
    struct Case {
        const char* line;
        Outcome expected;
    };
    // White space around a quoted TZID is trimmed before the lookup, unlike in the resolver's own
    // exact lookup. "UTC+05:30" gives a fixed zone of 5.5 * 3600 = 19800 seconds.
    const Case cases[] = {
        {"DTSTART;TZID=Europe/Berlin:20240701T090000", named("Europe/Berlin")},
        {"DTSTART;TZID=W. Europe Standard Time:20240701T090000", named("Europe/Berlin")},
        {"DTSTART;TZID=\" W. Europe Standard Time\t\":20240701T090000", named("Europe/Berlin")},
        {"DTSTART;TZID=Eastern Standard Time:20240701T090000", named("America/New_York")},
        {"DTSTART;TZID=India Standard Time:20240701T090000", named("Asia/Calcutta")},
        {"DTSTART;TZID=Asia/Calcutta:20240701T090000", named("Asia/Calcutta")},
        {"DTSTART;TZID=\"UTC+05:30\":20240701T090000", fixed(19800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(read(table, c.line), c.expected);
    }
    // Rule matching must not even start for a known name, as attempts are limited for each table.
    EXPECT_EQ(table.matchesTried(), 0);
    EXPECT_TRUE(fallbackMessages().isEmpty());
}

TEST_F(ICSTimeZoneTableTest, UnsafeNamesFallThroughWithoutReachingTheLoader)
{
    // Qt would open the first two as paths and read the third as a POSIX rule; here they are
    // private names like any other.
    const ICSComponent calendar = test::calendar(
        vtimezone("EST5EDT,M3.2.0,M11.1.0", observance("STANDARD", "19700101T000000", "", "-0500", "-0500")));
    ICSTimeZoneTable table(calendar, berlin, june2024);
    EXPECT_EQ(read(table, "DTSTART;TZID=../../etc/passwd:20240701T090000"), floating);
    EXPECT_EQ(read(table, "DTSTART;TZID=/etc/localtime:20240701T090000"), floating);
    EXPECT_EQ(read(table, "DTSTART;TZID=localtime:20240701T090000"), floating);
    // The name has a definition in the calendar, so it gets that definition's offset, -0500 or
    // -18000 seconds. The three names above have none and end as floating. The quotes keep the
    // commas part of the name.
    EXPECT_EQ(read(table, "DTSTART;TZID=\"EST5EDT,M3.2.0,M11.1.0\":20240701T090000"), fixed(-18000));
    EXPECT_EQ(fallbackMessages(), (QStringList{
                                      ICSTimeZoneResolver::floatingMessage(u"../../etc/passwd"),
                                      ICSTimeZoneResolver::floatingMessage(u"/etc/localtime"),
                                      ICSTimeZoneResolver::floatingMessage(u"localtime"),
                                      ICSTimeZoneResolver::fixedOffsetMessage(u"EST5EDT,M3.2.0,M11.1.0", -18000),
                                  }));
}

// Several real zones share the same rules, so the local zone is preferred when it follows them.
// That keeps the zone name the user knows: Paris stays Paris, though Berlin would match too.
TEST_F(ICSTimeZoneTableTest, PrivateRulesMatchTheLocalZoneFirst)
{
    const ICSComponent calendar = test::calendar(vtimezone("Custom Central", euRules()));
    struct Case {
        const char* localZone;
        Outcome expected;
    };
    const Case cases[] = {
        {"Europe/Berlin", named("Europe/Berlin")},
        {"Europe/Paris", named("Europe/Paris")},
        // Otherwise the first candidate in order that follows the rules.
        {"America/New_York", named("Europe/Berlin")},
        {"Asia/Tokyo", named("Europe/Berlin")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localZone);
        // A new table for each local zone, so that the attempt count starts again from 0.
        ICSTimeZoneTable table(calendar, QTimeZone(c.localZone), june2024);
        EXPECT_EQ(read(table, "DTSTART;TZID=Custom Central:20240701T090000"), c.expected);
        // One attempt covers the whole search through the candidates; it is not counted per zone
        // compared.
        EXPECT_EQ(table.matchesTried(), 1);
    }
    EXPECT_TRUE(fallbackMessages().isEmpty());
}

TEST_F(ICSTimeZoneTableTest, TheFirstEventYearSeparatesZonesThatAgreeToday)
{
    // Grand Turk and Indianapolis both keep United States rules today, but Grand Turk kept no
    // daylight time in 2016; events from 2016 on therefore pick Indianapolis.
    const QByteArray zone = vtimezone("Eastern", test::usEasternRules());
    // Without events there is no first year, so the current rules alone decide.
    ICSTimeZoneTable today(test::calendar(zone), berlin, june2024);
    EXPECT_EQ(read(today, "DTSTART;TZID=Eastern:20240701T090000"), named("America/Grand_Turk"));

    // The years come in descending order to show that the smallest one is taken, not the first one
    // read. The TZID Other has no definition here and so gets no entry, though its year is
    // earlier.
    const ICSComponent since2016 = test::calendar(zone + test::event("DTSTART;TZID=Eastern:20180301T090000")
                                                  + test::event("DTSTART;TZID=Eastern:20160301T090000")
                                                  + test::event("DTSTART;TZID=Other:20100301T090000"));
    ICSTimeZoneTable table(since2016, berlin, june2024);
    EXPECT_EQ(table.firstYears(), (QHash<QString, int>{{QStringLiteral("Eastern"), 2016}}));
    EXPECT_EQ(read(table, "DTSTART;TZID=Eastern:20240701T090000"), named("America/Indianapolis"));
}

TEST_F(ICSTimeZoneTableTest, EndedRulesGiveFixedOffsetsPerValue)
{
    // Rules that stopped in 2006, then a plain standard offset from 2007 on.
    const ICSComponent calendar = test::calendar(vtimezone(
        "Old Zone", observance("STANDARD", "19961027T030000",
                               "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;UNTIL=20061029T010000Z", "+0300", "+0200")
                        + observance("DAYLIGHT", "19960331T020000",
                                     "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;UNTIL=20060326T000000Z", "+0200", "+0300")
                        + observance("STANDARD", "20070101T000000", "", "+0200", "+0400")));
    // The yearly rules have all ended, so there is nothing to match with today's zones and the
    // standard offsets are used one by one, according to the value's own time.
    ICSTimeZoneTable table(calendar, berlin, june2024);
    // A summer value still gets the standard +0200, or 7200 seconds, because the DAYLIGHT part has
    // no say in the fixed offsets.
    EXPECT_EQ(read(table, "DTSTART;TZID=Old Zone:20050601T090000"), fixed(7200));
    EXPECT_EQ(read(table, "DTSTART;TZID=Old Zone:20240601T090000"), fixed(14400));
    // A value before the first start takes the first offset, not the latest one.
    EXPECT_EQ(read(table, "DTSTART;TZID=Old Zone:19900601T090000"), fixed(7200));
    EXPECT_EQ(table.matchesTried(), 0);
    // One message for three values, and it names the latest offset, 14400, even though two of the
    // values used 7200.
    EXPECT_EQ(fallbackMessages(), QStringList{ICSTimeZoneResolver::fixedOffsetMessage(u"Old Zone", 14400)});
}

// Ongoing rules that no real zone follows cost one attempt and then give the standard offset
// throughout the year: the July value below gets +0130, not the daylight +0230.
TEST_F(ICSTimeZoneTableTest, UnmatchedRulesGiveTheStandardOffset)
{
    struct Case {
        const char* label;
        QByteArray observances;
        Outcome expected;
    };
    const Case cases[] = {
        // No zone keeps +01:30/+02:30.
        {"offsets no zone has",
         observance("STANDARD", "19701025T030000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "+0230", "+0130")
             + observance("DAYLIGHT", "19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "+0130", "+0230"),
         fixed(5400)},
        // February 2024 has four Sundays, so the rules make no transitions that year.
        {"a fifth Sunday the month lacks",
         observance("STANDARD", "19701025T030000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "+0200", "+0100")
             + observance("DAYLIGHT", "19700201T020000", "FREQ=YEARLY;BYMONTH=2;BYDAY=5SU", "+0100", "+0200"),
         fixed(3600)},
        // Europe's dates at New York's hours.
        {"instants no zone has",
         observance("STANDARD", "19701025T020000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "+0200", "+0100")
             + observance("DAYLIGHT", "19700329T030000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "+0100", "+0200"),
         fixed(3600)},
        // +25:00 standard: no fixed-offset zone either.
        {"a standard offset beyond any zone",
         observance("STANDARD", "19701025T030000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "+2600", "+2500")
             + observance("DAYLIGHT", "19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "+2500", "+2600"),
         floating},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case uses the TZID "Odd", so without this reset just the first one would log its
        // message.
        ICSLogOnce::resetForTesting();
        // The sink outlives the iteration, so earlier messages have to go before the exact
        // comparison below.
        log.sink().clear();
        ICSTimeZoneTable table(test::calendar(vtimezone("Odd", c.observances)), berlin, june2024);
        EXPECT_EQ(read(table, "DTSTART;TZID=Odd:20240701T090000"), c.expected);
        EXPECT_EQ(table.matchesTried(), 1);
        // The outcome of the +25:00 case is floating and carries no offset, so the expected number
        // of the message, 25 * 3600 = 90000, is written out here.
        EXPECT_EQ(fallbackMessages(), QStringList{ICSTimeZoneResolver::fixedOffsetMessage(
                                          u"Odd", c.observances.contains("+2500") ? 90000 : c.expected.offset)});
    }
}

TEST_F(ICSTimeZoneTableTest, AnUnusableOffsetIsFloatingAndLoggedOnce)
{
    const ICSComponent calendar =
        test::calendar(vtimezone("Far", observance("STANDARD", "19700101T000000", "", "+0000", "+2500")));
    ICSTimeZoneTable table(calendar, berlin, june2024);
    EXPECT_EQ(read(table, "DTSTART;TZID=Far:20240701T090000"), floating);
    EXPECT_EQ(read(table, "DTSTART;TZID=Far:20240702T090000"), floating);
    EXPECT_EQ(read(table, "DTSTART;TZID=\"Far \":20240702T090000"), floating); // another form, the same TZID
    // Three reads and two spellings share one message, as the trimmed name is what counts.
    EXPECT_EQ(fallbackMessages(), QStringList{ICSTimeZoneResolver::floatingMessage(u"Far")});
}

TEST_F(ICSTimeZoneTableTest, RuleMatchingStopsAfterSixtyFourAttempts)
{
    // The names differ but the rules are the same, so each name needs an attempt of its own and
    // the 65th would surely match if it were tried.
    QByteArray body;
    for (int i = 1; i <= 65; ++i)
        body += vtimezone("Zone " + QByteArray::number(i), euRules());
    ICSTimeZoneTable table(test::calendar(body), berlin, june2024);
    // Stops at the first failure and prints its number, so that one mistake doesn't repeat through
    // 64 names.
    for (int i = 1; i <= 64; ++i)
        ASSERT_EQ(read(table, "DTSTART;TZID=Zone " + QByteArray::number(i) + ":20240701T090000"),
                  named("Europe/Berlin"))
            << i;
    EXPECT_TRUE(fallbackMessages().isEmpty());
    // The attempts are used up, so this zone gets its standard offset of +0100, or 3600 seconds,
    // instead of Berlin. It still yields a usable time, just without daylight saving.
    EXPECT_EQ(read(table, "DTSTART;TZID=Zone 65:20240701T090000"), fixed(3600));
    EXPECT_EQ(table.matchesTried(), ICSTimeZoneTable::maxMatches);
    EXPECT_EQ(fallbackMessages(), QStringList{ICSTimeZoneResolver::fixedOffsetMessage(u"Zone 65", 3600)});
}

TEST_F(ICSTimeZoneTableTest, OneTzidIsResolvedOnceAndLoggedOnce)
{
    // Rules no zone follows, so every resolution would try to match and log.
    const QByteArray zone = vtimezone(
        "Half Hour",
        observance("STANDARD", "19701025T030000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "+0230", "+0130")
            + observance("DAYLIGHT", "19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "+0130", "+0230"));
    QByteArray body = zone;
    // Enough events to make resolving per value, instead of per TZID, show up in the attempt count
    // and the log.
    for (int i = 0; i < 10000; ++i)
        body += test::event("DTSTART;TZID=Half Hour:20240701T090000");
    const ICSComponent calendar = test::calendar(body);
    for (int parse = 0; parse < 2; ++parse) {
        // A second table for the same calendar has to match again, since answers are kept per
        // table. The message is not repeated, because that record belongs to the process.
        ICSTimeZoneTable table(calendar, berlin, june2024);
        for (const ICSComponent& event : calendar.children) {
            if (event.name == u"VEVENT") {
                ASSERT_EQ(read(table, "DTSTART;TZID=Half Hour:" + event.first(u"DTSTART")->value.toLatin1()),
                          fixed(5400));
            }
        }
        EXPECT_EQ(table.matchesTried(), 1);
    }
    // Checked after both rounds: 20000 reads leave a single line.
    EXPECT_EQ(fallbackMessages(), QStringList{ICSTimeZoneResolver::fixedOffsetMessage(u"Half Hour", 5400)});
}

TEST_F(ICSTimeZoneTableTest, DefinitionsAndTheirYears)
{
    // Indexed by the unescaped TZID and by the raw text when they differ; later TZIDs ignored.
    const ICSComponent calendar = test::calendar(
        "BEGIN:VTIMEZONE\nTZID: Team\\, Berlin \nTZID:Ignored\n" + euRules() + "END:VTIMEZONE\n" + "BEGIN:VTIMEZONE\n"
        + euRules() + "END:VTIMEZONE\n" + vtimezone("Europe/Berlin", euRules())
        + test::event("DTSTART;TZID=\"Team, Berlin\":20230301T090000")
        + test::event("DTSTART;TZID=\"Team, Berlin\":20221301T090000")
        + test::event("DTSTART;TZID=Europe/Berlin:19990301T090000") + test::event("DTSTART;TZID=\"Team, Berlin\":x"));
    ICSTimeZoneTable table(calendar, berlin, june2024);
    // The keys are the two spellings of the team zone and Europe/Berlin. The definition without a
    // TZID is left out, and so is the second TZID line, "Ignored".
    EXPECT_EQ(table.definitions().keys().size(), 3);
    EXPECT_EQ(table.definitions().value(QStringLiteral("Team, Berlin")).size(), 1);
    EXPECT_EQ(table.definitions().value(QStringLiteral("Team\\, Berlin")).size(), 1);
    EXPECT_EQ(table.currentYear(), 2024);
    // Only private TZIDs; the first four digits count, whatever follows.
    EXPECT_EQ(table.firstYears(), (QHash<QString, int>{{QStringLiteral("Team, Berlin"), 2022}}));
    // In a parameter the backslash is not an escape, so the name arrives with it; the entry under
    // the raw text is what makes this lookup succeed.
    EXPECT_EQ(read(table, "DTSTART;TZID=Team\\, Berlin:20240701T090000"), named("Europe/Berlin"));

    // The year is the local one: New Year's Eve in New York is already 2025 in UTC.
    ICSTimeZoneTable lateInTheYear(calendar, newYork, *Iso8601::parse(QStringLiteral("2025-01-01T03:00:00Z")));
    EXPECT_EQ(lateInTheYear.currentYear(), 2024);
}

// The entry point for callers without a table: known names, the calendar's own definitions and the
// floating fall-back must work there as they do with one.
TEST_F(ICSTimeZoneTableTest, ParsingWithACalendarBuildsItsOwnTable)
{
    const ICSComponent calendar =
        test::calendar(vtimezone("Plain Three", observance("STANDARD", "19700101T000000", "", "+0300", "+0300")));
    const auto parse = [&](const char* line) {
        return ICSTimeZoneTable::parseDateTime(*ICSParser::parseLine(line), calendar);
    };
    EXPECT_EQ(parse("DTSTART;TZID=America/New_York:20240701T090000"),
              ICSDateTime::makeZoned({2024, 7, 1, true, 9, 0, 0}, newYork));
    const std::optional<ICSDateTime> plainThree = parse("DTSTART;TZID=Plain Three:20240701T090000");
    ASSERT_TRUE(plainThree.has_value());
    // 09:00 at +0300 is 06:00 UTC. Berlin is passed in but must not affect a value that has its
    // own zone; its summer offset would give 07:00.
    EXPECT_EQ(Iso8601::format(plainThree->date(berlin)), QStringLiteral("2024-07-01T06:00:00Z"));
    EXPECT_EQ(parse("DTSTART;TZID=Nowhere:20240701T090000"), ICSDateTime::makeFloating({2024, 7, 1, true, 9, 0, 0}));
}

} // namespace
} // namespace vantory
