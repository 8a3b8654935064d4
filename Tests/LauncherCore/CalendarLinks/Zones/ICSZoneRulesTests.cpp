/*
 * Tests how the daylight and standard changes of a zone are worked out, both from VTIMEZONE text
 * and from platform zones. Text goes through rulesOf, which parses a small calendar and reads the
 * rules in force for one year; those rules then give the UTC instants of that year's two changes.
 * Platform zones yield the same Transitions type, so the two sources can be compared. The final
 * test covers the order of the candidate zones. Expected instants are written as ISO strings and
 * converted by utc.
 */
#include "LauncherCore/CalendarLinks/Zones/ICSZoneRules.h"
#include "ICSZoneFixtures.h"
#include "LauncherCore/CalendarLinks/Zones/ICSWindowsZones.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace vantory {
namespace {

using test::euRules;
using test::observance;
using test::vtimezone;

// Dereferences the parse result unchecked, so pass only well-formed literals.
Instant utc(const char* iso)
{
    return *Iso8601::parse(QString::fromLatin1(iso));
}

// The calendar body holds nothing but the one VTIMEZONE, which is why the first child is the zone
// to read. The result is empty when the observances give no usable pair of rules for that year.
std::optional<ICSZoneRules> rulesOf(const QByteArray& observances, int year)
{
    const ICSComponent calendar = test::calendar(vtimezone("Private", observances));
    return ICSZoneRules::read(calendar.children.first(), year);
}

TEST(ICSZoneRules, OnsetInstants)
{
    using Onset = ICSZoneRules::Onset;
    struct Case {
        const char* label;
        Onset onset;
        int year;
        std::optional<const char*> expected;
    };
    // An onset holds month, weekday (1 is Sunday), ordinal, local time in seconds and the offset
    // in force before the change. The UTC instant is local time minus that offset: 7200 - 3600 is
    // 01:00Z, and 7200 + 18000 is 07:00Z. Negative ordinals count from the end of the month.
    // February 2024 has Thursdays on 1, 8, 15, 22 and 29, so 5 gives the 29th and -5 the 1st. An
    // ordinal the month cannot fill gives no instant instead of spilling into a neighbouring
    // month.
    const Case cases[] = {
        {"last Sunday of March, 02:00 at +01:00", {3, 1, -1, 7200, 3600}, 2024, "2024-03-31T01:00:00Z"},
        {"last Sunday of October, 03:00 at +02:00", {10, 1, -1, 10800, 7200}, 2024, "2024-10-27T01:00:00Z"},
        {"second Sunday of March, 02:00 at -05:00", {3, 1, 2, 7200, -18000}, 2024, "2024-03-10T07:00:00Z"},
        {"first Monday when the month starts on one", {1, 2, 1, 0, 0}, 2024, "2024-01-01T00:00:00Z"},
        {"last Wednesday when the month ends on one", {1, 4, -1, 0, 0}, 2024, "2024-01-31T00:00:00Z"},
        {"fourth Sunday of a leap February", {2, 1, 4, 0, 0}, 2024, "2024-02-25T00:00:00Z"},
        {"-5th Thursday of a leap February is its first", {2, 5, -5, 0, 0}, 2024, "2024-02-01T00:00:00Z"},
        {"fifth Thursday of a leap February", {2, 5, 5, 0, 0}, 2024, "2024-02-29T00:00:00Z"},
        {"fifth Sunday of a month with four", {2, 1, 5, 0, 0}, 2024, std::nullopt},
        {"-5th Sunday of a month with four", {2, 1, -5, 0, 0}, 2024, std::nullopt},
        {"fifth Thursday of a common February", {2, 5, 5, 0, 0}, 2023, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<Instant> instant = c.onset.instant(c.year);
        EXPECT_EQ(instant.has_value(), c.expected.has_value());
        if (instant && c.expected) {
            EXPECT_EQ(Iso8601::format(*instant), QLatin1String(*c.expected));
        }
    }
}

TEST(ICSZoneRules, ReadsThePlainYearlyShape)
{
    const std::optional<ICSZoneRules> rules = rulesOf(euRules(), 2024);
    ASSERT_TRUE(rules.has_value());
    // The order is standard offset, daylight offset, standard onset, daylight onset, year. Each
    // onset carries the offset of the opposite season, so the October change is reckoned at 7200
    // and the March change at 3600.
    EXPECT_EQ(*rules, (ICSZoneRules{3600, 7200, {10, 1, -1, 10800, 7200}, {3, 1, -1, 7200, 3600}, 2024}));
    const std::optional<ICSZoneRules::Transitions> transitions = rules->transitions(2024);
    ASSERT_TRUE(transitions.has_value());
    // In Transitions the daylight start comes before the standard start.
    EXPECT_EQ(*transitions,
              (ICSZoneRules::Transitions{2024, utc("2024-03-31T01:00:00Z"), utc("2024-10-27T01:00:00Z")}));
}

TEST(ICSZoneRules, ObservancesThatTakeNoPart)
{
    // This half is valid in each case, so an empty result can only come from the DAYLIGHT part.
    const QByteArray standard =
        observance("STANDARD", "19701025T030000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "+0200", "+0100");
    const auto withDaylight = [&](const char* dtstart, const char* rrule, const char* from = "+0100",
                                  const char* to = "+0200") {
        return standard + observance("DAYLIGHT", dtstart, rrule, from, to);
    };
    struct Case {
        const char* label;
        QByteArray observances;
    };
    // Both halves must be usable, otherwise there are no rules at all. Only a yearly rule with one
    // month and one weekday with an ordinal counts; extra parts disqualify it even where they
    // would select the same days. COUNT=4 from 2020 covers 2020 to 2023 and so misses 2024. The
    // UNTIL value is the 2023 onset, leaving nothing for the year asked about.
    const Case cases[] = {
        {"no daylight", standard},
        {"a one-time change", withDaylight("19700329T020000", "")},
        {"monthly", withDaylight("19700329T020000", "FREQ=MONTHLY;BYMONTH=3;BYDAY=-1SU")},
        {"every other year", withDaylight("19700329T020000", "FREQ=YEARLY;INTERVAL=2;BYMONTH=3;BYDAY=-1SU")},
        {"two months", withDaylight("19700329T020000", "FREQ=YEARLY;BYMONTH=3,4;BYDAY=-1SU")},
        {"two weekdays", withDaylight("19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU,-1SA")},
        {"weekday without ordinal", withDaylight("19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=SU")},
        {"a month day", withDaylight("19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=29")},
        {"a month day beside the weekday",
         withDaylight("19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;BYMONTHDAY=25,26")},
        {"a set position", withDaylight("19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=SU;BYSETPOS=-1")},
        {"an unsupported part", withDaylight("19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;BYHOUR=2")},
        {"no month", withDaylight("19700329T020000", "FREQ=YEARLY;BYDAY=13SU")},
        {"an unreadable time of day", withDaylight("19700329T02x000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU")},
        {"an unreadable offset", withDaylight("19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "+0100", "+2")},
        {"the same offset after both changes",
         withDaylight("19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "+0100", "+0100")},
        {"starts after the year", withDaylight("20250330T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU")},
        {"ended by UNTIL", withDaylight("19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;UNTIL=20230326T010000Z")},
        {"ended by COUNT", withDaylight("20200329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;COUNT=4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(rulesOf(c.observances, 2024), std::nullopt);
    }
    // The counterparts that do take part.
    EXPECT_TRUE(rulesOf(withDaylight("20200329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;COUNT=5"), 2024));
    // UNTIL is inclusive: 01:00Z on 31 March 2024 is exactly that year's onset, and the rule still
    // counts.
    EXPECT_TRUE(
        rulesOf(withDaylight("19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;UNTIL=20240331T010000Z"), 2024));
    EXPECT_TRUE(rulesOf(withDaylight("19700329", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU"), 2024)); // midnight
    // The start date need not match the rule's weekday. 29 March 2024 is a Friday, but it precedes
    // the onset on 31 March, so the rule already applies in 2024.
    EXPECT_TRUE(rulesOf(withDaylight("20240329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU"), 2024));
}

TEST(ICSZoneRules, TheObservanceInForceIsTheLatestStarted)
{
    // New York before and after the 2007 change, with the newer observances written first.
    const QByteArray observances =
        test::usEasternRules()
        + observance("STANDARD", "19671029T020000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;UNTIL=20061029T060000Z", "-0400",
                     "-0500")
        + observance("DAYLIGHT", "19870405T020000", "FREQ=YEARLY;BYMONTH=4;BYDAY=1SU;UNTIL=20060402T070000Z", "-0500",
                     "-0400");
    // For 2024 the older pair has been ended by UNTIL in 2006. For 2000 the newer pair, starting
    // in 2007, has not begun. The same text therefore gives different rules depending on the year.
    const std::optional<ICSZoneRules> now = rulesOf(observances, 2024);
    const std::optional<ICSZoneRules> then = rulesOf(observances, 2000);
    ASSERT_TRUE(now && then);
    EXPECT_EQ(now->daylight, (ICSZoneRules::Onset{3, 1, 2, 7200, -18000}));
    EXPECT_EQ(now->standard, (ICSZoneRules::Onset{11, 1, 1, 7200, -14400}));
    EXPECT_EQ(then->daylight, (ICSZoneRules::Onset{4, 1, 1, 7200, -18000}));
    EXPECT_EQ(then->standard, (ICSZoneRules::Onset{10, 1, -1, 7200, -14400}));

    // Two observances starting the same year: the later in the file wins.
    const QByteArray twice =
        euRules() + observance("DAYLIGHT", "19700401T020000", "FREQ=YEARLY;BYMONTH=4;BYDAY=1SU", "+0100", "+0200");
    // Both DAYLIGHT rules start in 1970 and have no end, so both could apply in 2024; month 4
    // instead of 3 shows which one was taken.
    EXPECT_EQ(rulesOf(twice, 2024)->daylight.month, 4);
}

TEST(ICSZoneRules, PlatformZoneTransitions)
{
    using Transitions = ICSZoneRules::Transitions;
    struct Case {
        const char* zone;
        int year;
        std::optional<Transitions> expected;
    };
    // Fields are filled by kind of change, not by date, so Sydney's first instant is in October
    // and its second in April. A zone without a daylight and a standard change in the year gives
    // no value. A record that leaves the offset as it was must be skipped, or Troll's February
    // entry would be taken for a change.
    const Case cases[] = {
        {"Europe/Berlin", 2024, Transitions{2024, utc("2024-03-31T01:00:00Z"), utc("2024-10-27T01:00:00Z")}},
        {"America/New_York", 2024, Transitions{2024, utc("2024-03-10T07:00:00Z"), utc("2024-11-03T06:00:00Z")}},
        // Southern hemisphere: standard time starts first in the year.
        {"Australia/Sydney", 2024, Transitions{2024, utc("2024-10-05T16:00:00Z"), utc("2024-04-06T16:00:00Z")}},
        {"Asia/Tokyo", 2024, std::nullopt},
        {"UTC", 2024, std::nullopt},
        // The station opened in February on +00 after "-00": a record that changes no offset.
        {"Antarctica/Troll", 2005, Transitions{2005, utc("2005-03-27T01:00:00Z"), utc("2005-10-30T01:00:00Z")}},
        // A change of standard offset alone is not a pair of daylight changes.
        {"Europe/Moscow", 2014, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(ICSZoneRules::transitions(QTimeZone(c.zone), c.year), c.expected);
    }
}

TEST(ICSZoneRules, CandidateZonesPutTheWindowsTargetsFirst)
{
    QStringList windowsTargets;
    // Several Windows names can share one target, so repeats are dropped; otherwise the expected
    // count would be too high.
    for (const ICSWindowsZoneRow& row : icsWindowsZoneRows()) {
        if (!windowsTargets.contains(row.zoneIdentifier.toString()))
            windowsTargets.append(row.zoneIdentifier.toString());
    }
    windowsTargets.sort();
    QStringList ids;
    for (const QTimeZone& zone : ICSZoneRules::candidateZones())
        ids.append(QString::fromLatin1(zone.id()));

    // Stops the test before the slicing below, which needs at least that many elements, and makes
    // sure other zones follow the targets.
    ASSERT_GT(ids.size(), windowsTargets.size());
    // Every target exists as a zone file, including those Qt does not list (Asia/Calcutta).
    EXPECT_EQ(ids.first(windowsTargets.size()), windowsTargets);
    // The remainder is sorted on its own, so the whole list is two sorted runs, not one. Repeats
    // are excluded by name only: Asia/Kolkata stays here although its alias Asia/Calcutta is among
    // the targets.
    QStringList rest = ids.sliced(windowsTargets.size());
    EXPECT_TRUE(std::is_sorted(rest.cbegin(), rest.cend()));
    EXPECT_TRUE(rest.contains(QStringLiteral("Asia/Kolkata")));
    for (const QString& target : windowsTargets)
        EXPECT_FALSE(rest.contains(target)) << target.toStdString();
}

} // namespace
} // namespace vantory
