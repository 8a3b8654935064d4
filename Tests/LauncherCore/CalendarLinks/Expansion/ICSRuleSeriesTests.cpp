/*
 * Checks which start instants a recurrence rule gives inside a window and whether the search
 * reports itself as cut short. A rule text and a start go through the small helpers into an
 * ICSRuleSeries, starts() is asked for a window given in UTC, and the answer is compared as
 * wall-clock text or as exact instants. Later tests add a shared context with a deadline and a
 * fake clock whose reading count stands for the work done. In the memo tests the order of the
 * queries matters, because an earlier one leaves behind what a later one picks up.
 */
#include "LauncherCore/CalendarLinks/Expansion/ICSRuleSeries.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSExpansionContext.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "SharedCore/CivilDate.h"
#include "SharedCore/Iso8601.h"
#include "SharedCore/LocalTimeResolver.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <chrono>
#include <memory>

namespace vantory {

// GoogleTest finds this through the namespace of Instant, so it stands in vantory itself; inside
// the unnamed namespace below, argument-dependent lookup would miss it. It also serves the
// elements of a QList<Instant>, so a failed list comparison prints readable times.
static void PrintTo(const Instant& instant, std::ostream* os)
{
    *os << Iso8601::format(instant).toStdString();
}

namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The zones are looked up by IANA name, so the tests need time zone data that has them. Berlin is
// an hour ahead of UTC in winter and two in summer, New York five hours behind and four; the UTC
// literals below rest on these offsets.
const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");
const QTimeZone utcZone = QTimeZone::utc();

// Parses a rule and records a failure if it is malformed or has parts the parser does not support.
// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value;
// after a failed parse the test goes on with a default rule.
ICSRecurrenceRule rule(const char* text)
{
    const std::optional<ICSRecurrenceRule> parsed = ICSRecurrenceRule::parse(QString::fromLatin1(text));
    EXPECT_TRUE(parsed && parsed->unsupportedParts.isEmpty()) << text;
    return parsed.value_or(ICSRecurrenceRule{});
}

// Builds a start from wall-clock parts in the given zone. The default of 09:00 is why most
// expected lists end in that time; the flag set to true marks a start with a time, unlike the
// whole-day starts made with makeDate.
ICSDateTime wall(const QTimeZone& zone, int y, int m, int d, int h = 9, int mi = 0)
{
    return ICSDateTime::makeZoned({y, m, d, true, h, mi, 0}, zone);
}

// The text must be a valid ISO 8601 instant, since the parse result is dereferenced at once.
Instant at(const char* iso)
{
    return *Iso8601::parse(QString::fromLatin1(iso));
}

// "YYYY-MM-DD HH:MM" on the zone's wall clock, counted with civil days so year 0 prints too.
QStringList local(const QList<Instant>& instants, const QTimeZone& zone)
{
    QStringList out;
    for (const Instant instant : instants) {
        const qint64 wallMSecs = LocalTimeResolver::wallMSecs(instant, zone);
        const qint64 day = CivilDate::dayOfWallMSecs(wallMSecs);
        // The day is rounded down, so the rest stays between 0 and 1439 minutes before 1970 as
        // well. For 1969-12-31 09:00 the wall value is -54,000,000 ms and the day is -1, which
        // leaves 32,400,000 ms, or 540 minutes, printed as 09:00.
        const qint64 minutes = (wallMSecs - day * 86'400'000) / 60'000;
        const CivilDate::YearMonthDay date = CivilDate::civilFromDays(day);
        out.append(QString::asprintf("%04lld-%02d-%02d %02lld:%02lld", date.year, date.month, date.day, minutes / 60,
                                     minutes % 60));
    }
    return out;
}

// A clock that moves one second at every reading: a walk that reads it often runs out of time.
struct TickingClock {
    // Shared so that the copy held by the clock's lambda and the test count in the same integer;
    // the test can then read how often the clock was asked.
    std::shared_ptr<int> readings = std::make_shared<int>(0);
    ICSClock clock() const
    {
        // The count goes up before it is returned, so the first reading is one second and a
        // deadline of N seconds allows roughly N readings, however fast the machine is.
        return ICSClock{[readings = readings] { return ICSClock::Duration(std::chrono::seconds(++*readings)); }};
    }
};

// Each case builds a fresh series in its start's own zone and compares the whole list, so a
// surplus instance fails as surely as a lacking one.
TEST(ICSRuleSeries, ExamplesOfTheStandard)
{
    struct Case {
        const char* name;
        const char* rule;
        ICSDateTime start;
        // The UTC end of the window, itself included. For rules with neither COUNT nor UNTIL it is
        // what ends the list.
        const char* through;
        QStringList expected;
    };
    // The first two cases differ only in WKST. 1997-08-05 is a Tuesday: in weeks from Monday its
    // week runs through Sunday the 10th, so that Sunday is taken and the next active week starts
    // on the 18th. In weeks from Sunday its week began on the 3rd, before the start, so the next
    // Sunday taken is the 17th. Further down, BYSETPOS=1,1 must not give a day twice, and months
    // without a 31st are skipped, not shortened to their last day.
    const Case cases[] = {
        {"every other week on Tuesday and Sunday, weeks from Monday",
         "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=MO",
         wall(newYork, 1997, 8, 5),
         "1998-01-01T00:00:00Z",
         {"1997-08-05 09:00", "1997-08-10 09:00", "1997-08-19 09:00", "1997-08-24 09:00"}},
        {"the same with weeks from Sunday",
         "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=SU",
         wall(newYork, 1997, 8, 5),
         "1998-01-01T00:00:00Z",
         {"1997-08-05 09:00", "1997-08-17 09:00", "1997-08-19 09:00", "1997-08-31 09:00"}},
        {"the last Friday of the month",
         "FREQ=MONTHLY;BYDAY=-1FR",
         wall(berlin, 2024, 1, 26),
         "2024-06-01T00:00:00Z",
         {"2024-01-26 09:00", "2024-02-23 09:00", "2024-03-29 09:00", "2024-04-26 09:00", "2024-05-31 09:00"}},
        {"Friday the 13th",
         "FREQ=MONTHLY;BYMONTHDAY=13;BYDAY=FR",
         wall(newYork, 1997, 9, 2),
         "2000-12-31T00:00:00Z",
         {"1997-09-02 09:00", "1998-02-13 09:00", "1998-03-13 09:00", "1998-11-13 09:00", "1999-08-13 09:00",
          "2000-10-13 09:00"}},
        {"the last weekday of the month",
         "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
         wall(newYork, 1997, 9, 30),
         "1998-04-01T00:00:00Z",
         {"1997-09-30 09:00", "1997-10-31 09:00", "1997-11-28 09:00", "1997-12-31 09:00", "1998-01-30 09:00",
          "1998-02-27 09:00", "1998-03-31 09:00"}},
        {"the first weekday of the month, once",
         "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1,1",
         wall(berlin, 2024, 6, 3),
         "2024-10-01T00:00:00Z",
         {"2024-06-03 09:00", "2024-07-01 09:00", "2024-08-01 09:00", "2024-09-02 09:00"}},
        {"the 31st, in months that have one",
         "FREQ=MONTHLY",
         wall(berlin, 2024, 1, 31),
         "2024-12-31T23:00:00Z",
         {"2024-01-31 09:00", "2024-03-31 09:00", "2024-05-31 09:00", "2024-07-31 09:00", "2024-08-31 09:00",
          "2024-10-31 09:00", "2024-12-31 09:00"}},
        {"29 February, in leap years",
         "FREQ=YEARLY;COUNT=3",
         wall(berlin, 2024, 2, 29),
         "2100-01-01T00:00:00Z",
         {"2024-02-29 09:00", "2028-02-29 09:00", "2032-02-29 09:00"}},
        {"the 20th Monday of the year",
         "FREQ=YEARLY;BYDAY=20MO",
         wall(newYork, 1997, 5, 19),
         "1999-12-31T00:00:00Z",
         {"1997-05-19 09:00", "1998-05-18 09:00", "1999-05-17 09:00"}},
        {"the fourth Thursday of November",
         "FREQ=YEARLY;BYMONTH=11;BYDAY=4TH",
         wall(newYork, 2023, 11, 23),
         "2026-12-31T00:00:00Z",
         {"2023-11-23 09:00", "2024-11-28 09:00", "2025-11-27 09:00", "2026-11-26 09:00"}},
        {"every Sunday in January until a UTC instant",
         "FREQ=YEARLY;UNTIL=20000131T140000Z;BYMONTH=1;BYDAY=SU",
         wall(newYork, 1998, 1, 4),
         "2001-01-01T00:00:00Z",
         {"1998-01-04 09:00", "1998-01-11 09:00", "1998-01-18 09:00", "1998-01-25 09:00", "1999-01-03 09:00",
          "1999-01-10 09:00", "1999-01-17 09:00", "1999-01-24 09:00", "1999-01-31 09:00", "2000-01-02 09:00",
          "2000-01-09 09:00", "2000-01-16 09:00", "2000-01-23 09:00", "2000-01-30 09:00"}},
        {"the third of the month's Tuesdays to Thursdays",
         "FREQ=MONTHLY;COUNT=3;BYDAY=TU,WE,TH;BYSETPOS=3",
         wall(newYork, 1997, 9, 4),
         "1998-01-01T00:00:00Z",
         {"1997-09-04 09:00", "1997-10-07 09:00", "1997-11-06 09:00"}},
        {"the first and last of February",
         "FREQ=YEARLY;BYMONTHDAY=1,-1;BYMONTH=2",
         wall(berlin, 2024, 2, 1),
         "2026-01-01T00:00:00Z",
         {"2024-02-01 09:00", "2024-02-29 09:00", "2025-02-01 09:00", "2025-02-28 09:00"}},
        {"the first Monday of the year, by month day with a year scope",
         "FREQ=YEARLY;BYMONTHDAY=1,2,3,4,5,6,7;BYDAY=1MO",
         wall(berlin, 2024, 1, 1),
         "2026-12-31T00:00:00Z",
         {"2024-01-01 09:00", "2025-01-06 09:00", "2026-01-05 09:00"}},
        {"a daily rule limited to weekend days at the ends of March",
         "FREQ=DAILY;BYMONTH=3;BYDAY=SA,SU;BYMONTHDAY=-1,1,2",
         wall(berlin, 2024, 2, 1),
         "2025-12-31T00:00:00Z",
         {"2024-02-01 09:00", "2024-03-02 09:00", "2024-03-31 09:00", "2025-03-01 09:00", "2025-03-02 09:00"}},
    };
    for (const Case& c : cases) {
        ICSRuleSeries series(rule(c.rule), c.start, *c.start.timeZone());
        // The window opens in 1990, before the earliest start in the table, so no case loses its
        // first instances and COUNT can be read off the list directly.
        const ICSRuleSeries::Starts starts = series.starts(at("1990-01-01T00:00:00Z"), at(c.through));
        EXPECT_EQ(local(starts.dates, *c.start.timeZone()), c.expected) << c.name;
        // Not capped means the list ended because of the rule or the window, not because the walk
        // gave up.
        EXPECT_FALSE(starts.capped) << c.name;
    }
}

// The start is an instance even where the rule would not produce it, and it uses up one of COUNT.
// With BYDAY=MO and COUNT=3, Wednesday the 3rd is the first, which leaves two Mondays, the 8th and
// the 15th. Monday and Tuesday of the start's own week lie before it, so they are neither returned
// nor counted.
TEST(ICSRuleSeries, DTStartIsAlwaysTheFirstInstance)
{
    struct Case {
        const char* name;
        const char* rule;
        QStringList expected;
    };
    // 2024-01-03 is a Wednesday.
    const Case cases[] = {
        {"the rule would not give it",
         "FREQ=WEEKLY;BYDAY=MO",
         {"2024-01-03 09:00", "2024-01-08 09:00", "2024-01-15 09:00", "2024-01-22 09:00"}},
        {"and it counts", "FREQ=WEEKLY;BYDAY=MO;COUNT=3", {"2024-01-03 09:00", "2024-01-08 09:00", "2024-01-15 09:00"}},
        {"days before it in its own period are no instances",
         "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH;COUNT=4",
         {"2024-01-03 09:00", "2024-01-04 09:00", "2024-01-08 09:00", "2024-01-09 09:00"}},
        {"COUNT=1", "FREQ=DAILY;COUNT=1", {"2024-01-03 09:00"}},
        {"no other instance can exist", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", {"2024-01-03 09:00"}},
    };
    for (const Case& c : cases) {
        ICSRuleSeries series(rule(c.rule), wall(berlin, 2024, 1, 3), berlin);
        // The window closes before Monday the 29th, which is why the rule without a COUNT ends at
        // the 22nd.
        const ICSRuleSeries::Starts starts = series.starts(at("2024-01-01T00:00:00Z"), at("2024-01-25T00:00:00Z"));
        EXPECT_EQ(local(starts.dates, berlin), c.expected) << c.name;
        EXPECT_FALSE(starts.capped) << c.name;
    }
}

// An instance exactly at UNTIL belongs to the series. 09:00 in Berlin on 5 January is 08:00:00Z,
// so an UNTIL of 080000Z keeps that day and 075959Z drops it. An UNTIL before the start still
// leaves the start itself.
TEST(ICSRuleSeries, UntilIsInclusive)
{
    struct Case {
        const char* name;
        const char* rule;
        QTimeZone zone;
        QStringList expected;
    };
    // The two lists differ by the one instance on 5 January that each UNTIL either reaches or
    // misses.
    const QStringList throughFifth{"2024-01-03 09:00", "2024-01-04 09:00", "2024-01-05 09:00"};
    const QStringList throughFourth{"2024-01-03 09:00", "2024-01-04 09:00"};
    const Case cases[] = {
        {"UNTIL at an instance", "FREQ=DAILY;UNTIL=20240105T080000Z", berlin, throughFifth},
        {"UNTIL a second before", "FREQ=DAILY;UNTIL=20240105T075959Z", berlin, throughFourth},
        {"a whole-day UNTIL takes its whole day", "FREQ=DAILY;UNTIL=20240105", berlin, throughFifth},
        {"a floating UNTIL is read in the series zone", "FREQ=DAILY;UNTIL=20240105T090000", berlin, throughFifth},
        {"a floating UNTIL an hour early", "FREQ=DAILY;UNTIL=20240105T085959", berlin, throughFourth},
        {"a whole-day UNTIL in New York", "FREQ=DAILY;UNTIL=20240105", newYork, throughFifth},
        {"UNTIL before the start", "FREQ=DAILY;UNTIL=20231201", berlin, {"2024-01-03 09:00"}},
    };
    for (const Case& c : cases) {
        ICSRuleSeries series(rule(c.rule), wall(c.zone, 2024, 1, 3), c.zone);
        // The window runs to February, well past each UNTIL, so it is the UNTIL that ends the
        // list.
        const ICSRuleSeries::Starts starts = series.starts(at("2024-01-01T00:00:00Z"), at("2024-02-01T00:00:00Z"));
        EXPECT_EQ(local(starts.dates, c.zone), c.expected) << c.name;
        EXPECT_FALSE(starts.capped) << c.name;
    }
}

// Periods are stepped on the wall clock of the series zone and turned into instants afterwards.
// Most checks here compare instants, because local text would read 09:00 on both sides of a change
// and hide the shift.
TEST(ICSRuleSeries, WallClockTimeHoldsAcrossDaylightSavingChanges)
{
    ICSRuleSeries berlinSeries(rule("FREQ=DAILY"), wall(berlin, 2024, 3, 29), berlin);
    // Berlin moves to summer time early on 31 March 2024, so 09:00 goes from 08:00Z on the 30th to
    // 07:00Z on the 31st.
    EXPECT_EQ(berlinSeries.starts(at("2024-03-29T00:00:00Z"), at("2024-04-01T23:00:00Z")).dates,
              (QList<Instant>{at("2024-03-29T08:00:00Z"), at("2024-03-30T08:00:00Z"), at("2024-03-31T07:00:00Z"),
                              at("2024-04-01T07:00:00Z")}));

    ICSRuleSeries newYorkSeries(rule("FREQ=WEEKLY"), wall(newYork, 2024, 10, 27), newYork);
    // New York leaves summer time in the early hours of 3 November, so that day's 09:00 is already
    // 14:00Z, an hour later in UTC than the week before.
    EXPECT_EQ(newYorkSeries.starts(at("2024-10-01T00:00:00Z"), at("2024-11-11T00:00:00Z")).dates,
              (QList<Instant>{at("2024-10-27T13:00:00Z"), at("2024-11-03T14:00:00Z"), at("2024-11-10T14:00:00Z")}));

    // A start written in UTC keeps its Berlin wall time, 09:00.
    ICSRuleSeries fromUtc(rule("FREQ=MONTHLY;COUNT=2"), ICSDateTime::makeUtc(at("2024-03-15T08:00:00Z")), berlin);
    // 08:00Z in March is 09:00 in Berlin, but the April instance is 07:00Z. Stepping in UTC would
    // give 10:00 local time instead.
    EXPECT_EQ(local(fromUtc.starts(at("2024-01-01T00:00:00Z"), at("2025-01-01T00:00:00Z")).dates, berlin),
              (QStringList{"2024-03-15 09:00", "2024-04-15 09:00"}));

    // A time in the spring gap follows the shared resolver: the offset before the gap.
    ICSRuleSeries inTheGap(rule("FREQ=DAILY;COUNT=3"), wall(berlin, 2024, 3, 30, 2, 30), berlin);
    // 02:30 does not exist on 31 March. Read with the offset of one hour from before the gap it
    // becomes 01:30Z, which clocks show as 03:30. The move does not carry over: 1 April is back at
    // 02:30, now 00:30Z.
    EXPECT_EQ(inTheGap.starts(at("2024-03-01T00:00:00Z"), at("2024-04-30T00:00:00Z")).dates,
              (QList<Instant>{at("2024-03-30T01:30:00Z"), at("2024-03-31T01:30:00Z"), at("2024-04-01T00:30:00Z")}));

    // Whole days start at midnight of the series zone.
    ICSRuleSeries days(rule("FREQ=DAILY;COUNT=2"), ICSDateTime::makeDate({2024, 3, 30}), berlin);
    // Both midnights fall before the change on the 31st, so both are 23:00Z of the previous UTC
    // day.
    EXPECT_EQ(days.starts(at("2024-03-01T00:00:00Z"), at("2024-04-30T00:00:00Z")).dates,
              (QList<Instant>{at("2024-03-29T23:00:00Z"), at("2024-03-30T23:00:00Z")}));
}

TEST(ICSRuleSeries, WindowEndsAreIncludedAndNearbyDaysChecked)
{
    ICSRuleSeries series(rule("FREQ=DAILY"), wall(berlin, 2024, 1, 1), berlin);
    // Both ends fall exactly on an instance, and both are returned.
    EXPECT_EQ(series.starts(at("2024-01-05T08:00:00Z"), at("2024-01-07T08:00:00Z")).dates,
              (QList<Instant>{at("2024-01-05T08:00:00Z"), at("2024-01-06T08:00:00Z"), at("2024-01-07T08:00:00Z")}));
    // Moving each end inward by one second leaves a window strictly between two instances. The
    // same series object answers both queries, so the first must not affect the second.
    EXPECT_TRUE(series.starts(at("2024-01-05T08:00:01Z"), at("2024-01-06T07:59:59Z")).dates.isEmpty());
    // A window whose UTC day differs from the local day still finds the instance.
    ICSRuleSeries lateEvening(rule("FREQ=DAILY"), wall(newYork, 2024, 1, 1, 23, 30), newYork);
    // 23:30 on 9 January in New York is 04:30Z on the 10th. Days picked by the UTC date alone
    // would begin at the 10th and miss it.
    EXPECT_EQ(lateEvening.starts(at("2024-01-10T04:00:00Z"), at("2024-01-10T05:00:00Z")).dates,
              (QList<Instant>{at("2024-01-10T04:30:00Z")}));
}

TEST(ICSRuleSeries, ADailyRuleFrom400YearsAgoSkipsToTheWindow)
{
    // Walking from the start would read this clock about once per thousand periods and run out of
    // time long before 1624 reaches 2024; it would also pass the 100,000-period cap.
    TickingClock clock;
    // With one second per reading, this budget is used up after about thirty looks at the clock.
    ICSExpansionDeadline deadline(30s, clock.clock());
    ICSExpansionContext context(deadline, 1000);
    // A key and a context are given on purpose: the memo check below then shows that a missing
    // COUNT is enough to go without one.
    ICSRuleSeries series(rule("FREQ=DAILY"), wall(berlin, 1624, 6, 3), berlin, u"FREQ=DAILY"_s, &context);
    const ICSRuleSeries::Starts starts = series.starts(at("2024-06-03T00:00:00Z"), at("2024-06-09T23:59:59Z"));
    EXPECT_EQ(local(starts.dates, berlin),
              (QStringList{"2024-06-03 09:00", "2024-06-04 09:00", "2024-06-05 09:00", "2024-06-06 09:00",
                           "2024-06-07 09:00", "2024-06-08 09:00", "2024-06-09 09:00"}));
    EXPECT_FALSE(starts.capped);
    EXPECT_FALSE(deadline.isExpired());
    EXPECT_EQ(series.memo(), nullptr); // no COUNT, nothing to remember

    // The same with an interval and each frequency.
    struct Case {
        const char* rule;
        ICSDateTime start;
        QStringList expected;
    };
    // The skip has to keep the interval's phase. 146,097 divides by 3, so INTERVAL=3 lands on 3
    // June itself; it is odd, so INTERVAL=2 lands on the 4th. Likewise 20,871 weeks divide by 3
    // but not by 2, so the window's week is active in the first weekly case and idle in the
    // second, which gives an empty list. As 400 years are whole weeks, 3 June is a Monday in both
    // years.
    const Case cases[] = {
        // 400 years are 146,097 days or 20,871 weeks.
        {"FREQ=DAILY;INTERVAL=3",
         wall(berlin, 1624, 6, 3),
         {"2024-06-03 09:00", "2024-06-06 09:00", "2024-06-09 09:00"}},
        {"FREQ=DAILY;INTERVAL=2",
         wall(berlin, 1624, 6, 3),
         {"2024-06-04 09:00", "2024-06-06 09:00", "2024-06-08 09:00"}},
        {"FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,SU", wall(berlin, 1624, 6, 3), {"2024-06-03 09:00", "2024-06-09 09:00"}},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SU", wall(berlin, 1624, 6, 3), {}},
        {"FREQ=MONTHLY;BYMONTHDAY=5", wall(berlin, 1624, 6, 3), {"2024-06-05 09:00"}},
        {"FREQ=YEARLY;BYMONTH=6;BYDAY=1TH", wall(berlin, 1624, 6, 3), {"2024-06-06 09:00"}},
    };
    for (const Case& c : cases) {
        ICSRuleSeries other(rule(c.rule), c.start, berlin);
        const ICSRuleSeries::Starts found = other.starts(at("2024-06-03T00:00:00Z"), at("2024-06-09T23:59:59Z"));
        EXPECT_EQ(local(found.dates, berlin), c.expected) << c.rule;
        EXPECT_FALSE(found.capped) << c.rule;
    }
}

// Two limits can cut a walk short, the number of periods and the deadline. Either one sets capped
// and still returns what was found until then.
TEST(ICSRuleSeries, PeriodCapAndDeadline)
{
    // More than 100,000 days in one window.
    ICSRuleSeries daily(rule("FREQ=DAILY"), wall(utcZone, 2000, 1, 1), utcZone);
    // The window spans 109,573 days, so the period cap is reached before the window ends.
    const ICSRuleSeries::Starts starts = daily.starts(at("2000-01-01T00:00:00Z"), at("2300-01-01T00:00:00Z"));
    EXPECT_TRUE(starts.capped);
    EXPECT_EQ(starts.dates.size(),
              100'001 - 1); // the start and 99,999 more days: the first period holds the start's day

    // An expired deadline stops at once, capped.
    TickingClock clock;
    ICSExpansionDeadline deadline(1s, clock.clock());
    ICSExpansionContext context(deadline, 1000);
    // Expired before the series is even built, so no part of the walk has time to run.
    deadline.expire();
    ICSRuleSeries late(rule("FREQ=DAILY"), wall(utcZone, 2024, 1, 1), utcZone, std::nullopt, &context);
    const ICSRuleSeries::Starts stopped = late.starts(at("2024-01-01T00:00:00Z"), at("2024-02-01T00:00:00Z"));
    EXPECT_TRUE(stopped.capped);
    // The start needs no walk, so it is returned even with no time left.
    EXPECT_EQ(stopped.dates, QList<Instant>{at("2024-01-01T09:00:00Z")});
}

TEST(ICSRuleSeries, SupportedYears)
{
    // Years beyond 1,000,000 end the series quietly.
    ICSRuleSeries yearly(rule("FREQ=YEARLY;INTERVAL=1000"), wall(utcZone, 2000, 1, 1), utcZone);
    // Counted as civil days times the milliseconds of a day. The product is about 3.5e16 and fits
    // easily in 64 bits.
    const Instant farFuture = Instant::fromMSecsSinceEpoch(CivilDate::daysFromCivil(1'100'000, 1, 1) * 86'400'000);
    const ICSRuleSeries::Starts starts = yearly.starts(at("2000-01-01T00:00:00Z"), farFuture);
    EXPECT_FALSE(starts.capped);
    // From 2000 to 1,000,000 in steps of 1000 there are 998,000 / 1000 + 1 = 999 instances. The
    // window reaches 1,100,000, so the year limit ends the list, and this does not count as
    // capped.
    EXPECT_EQ(starts.dates.size(), 999);
    EXPECT_EQ(local({starts.dates.last()}, utcZone), QStringList{"1000000-01-01 09:00"});

    // Weeks that begin before year 0 count with floor division.
    ICSRuleSeries weekly(rule("FREQ=WEEKLY;BYDAY=MO,SA;COUNT=4"), ICSDateTime::makeDate({0, 1, 1}), utcZone);
    const Instant yearZero = Instant::fromMSecsSinceEpoch(CivilDate::daysFromCivil(0, 1, 1) * 86'400'000);
    // 1 January of year 0 is a Saturday, so its week began on Monday 27 December of the year
    // before. That Monday lies before the start and is left out; the next ones are Monday the 3rd,
    // Saturday the 8th and Monday the 10th.
    EXPECT_EQ(local(weekly.starts(yearZero, yearZero.addSecs(86'400 * 30)).dates, utcZone),
              (QStringList{"0000-01-01 00:00", "0000-01-03 00:00", "0000-01-08 00:00", "0000-01-10 00:00"}));
}

// With a COUNT, whether a late instance still belongs depends on how many came before it, so a
// series cannot simply skip to the window. The memo keeps that progress in the context, where
// series with the same key, start and zone share it.
TEST(ICSRuleSeries, CountSeriesResumeFromTheSharedMemo)
{
    const char* text = "FREQ=DAILY;BYDAY=MO,WE,FR;COUNT=6000";
    const Instant from = at("2000-01-01T00:00:00Z");
    const Instant later = at("2030-01-01T00:00:00Z");
    const Instant end = at("2050-01-01T00:00:00Z");

    // Built without key or context, so its full list is the reference for the series that use the
    // memo. Three instances a week make 6000 last 2000 weeks, through 30 April 2038, well before
    // the window ends in 2050.
    ICSRuleSeries whole(rule(text), wall(berlin, 2000, 1, 3), berlin);
    const ICSRuleSeries::Starts all = whole.starts(from, end);
    ASSERT_EQ(all.dates.size(), 6000);
    EXPECT_FALSE(all.capped);
    // Cuts the reference list down to a window with both ends included, the same rule starts()
    // follows.
    const auto within = [&all](Instant low, Instant high) {
        QList<Instant> found;
        for (const Instant instant : all.dates) {
            if (instant >= low && instant <= high)
                found.append(instant);
        }
        return found;
    };

    TickingClock clock;
    // An hour allows some 3600 readings, so that the clock serves here to measure work and not to
    // stop it.
    ICSExpansionDeadline deadline(1h, clock.clock());
    ICSExpansionContext context(deadline, 1000);
    ICSRuleSeries first(rule(text), wall(berlin, 2000, 1, 3), berlin, QString::fromLatin1(text), &context);
    EXPECT_EQ(first.starts(from, at("2001-01-01T00:00:00Z")).dates, within(from, at("2001-01-01T00:00:00Z")));
    // A walk to the end of the series leaves checkpoints and the known end.
    int readings = *clock.readings;
    EXPECT_EQ(first.starts(later, end).dates, within(later, end));
    const int walkFromTheStart = *clock.readings - readings;
    ASSERT_NE(first.memo(), nullptr);
    // The exact number ties this test to how densely a walk leaves checkpoints; a change of that
    // spacing shows up here.
    EXPECT_EQ(first.memo()->checkpoints().size(), 6);
    // The end is kept as the local day of the last instance in the series zone, not as an instant.
    EXPECT_EQ(first.memo()->end, ICSSeriesMemo::End::finished(LocalTimeResolver::localDay(all.dates.last(), berlin)));

    // Another series of the same key, start and zone resumes from the last checkpoint before the
    // window: the same instances for a fraction of the work.
    ICSRuleSeries second(rule(text), wall(berlin, 2000, 1, 3), berlin, QString::fromLatin1(text), &context);
    // Compares pointers: both series hold the very same memo, not two with equal content.
    EXPECT_EQ(second.memo(), first.memo());
    readings = *clock.readings;
    EXPECT_EQ(second.starts(later, end).dates, within(later, end));
    // Compares counted clock readings, not elapsed time, so the result does not depend on the
    // machine. The resumed query must take less than a third of the readings of the first walk.
    EXPECT_LT((*clock.readings - readings) * 3, walkFromTheStart);
    const Instant midway = at("2020-06-01T00:00:00Z");
    // Steps back to a window earlier than the one just answered. Knowing the end and later
    // checkpoints must not make earlier instances disappear.
    EXPECT_EQ(second.starts(midway, later).dates, within(midway, later));
    // A window after the known end answers at once.
    EXPECT_TRUE(second.starts(at("2060-01-01T00:00:00Z"), at("2061-01-01T00:00:00Z")).dates.isEmpty());

    // A different start time, zone or kind of start is a different memo.
    ICSRuleSeries otherTime(rule(text), wall(berlin, 2000, 1, 3, 10), berlin, QString::fromLatin1(text), &context);
    ICSRuleSeries otherZone(rule(text), wall(newYork, 2000, 1, 3), newYork, QString::fromLatin1(text), &context);
    ICSRuleSeries wholeDay(rule(text), ICSDateTime::makeDate({2000, 1, 3}), berlin, QString::fromLatin1(text),
                           &context);
    // All of these series pass the same key text, so the key alone cannot tell them apart. Sharing
    // one memo would resume a series from progress that belongs to another start or zone.
    EXPECT_NE(otherTime.memo(), first.memo());
    EXPECT_NE(otherZone.memo(), first.memo());
    EXPECT_NE(wholeDay.memo(), first.memo());
    EXPECT_NE(wholeDay.memo(), otherTime.memo());
    // Without a key or a COUNT there is none.
    EXPECT_EQ(ICSRuleSeries(rule(text), wall(berlin, 2000, 1, 3), berlin, std::nullopt, &context).memo(), nullptr);
    EXPECT_EQ(ICSRuleSeries(rule("FREQ=DAILY"), wall(berlin, 2000, 1, 3), berlin, u"FREQ=DAILY"_s, &context).memo(),
              nullptr);
}

TEST(ICSRuleSeries, ACountSeriesBeyondThePeriodCapIsRememberedAsCapped)
{
    // A rule that matches nothing walks all 100,000 periods once; the memo then answers capped.
    const char* text = "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30;COUNT=5";
    TickingClock clock;
    ICSExpansionDeadline deadline(1h, clock.clock());
    ICSExpansionContext context(deadline, 1000);
    ICSRuleSeries series(rule(text), wall(utcZone, 2000, 1, 1), utcZone, QString::fromLatin1(text), &context);
    // The window is 146,097 days long, so the 100,000 periods run out first. Only the start is
    // found, as 30 February matches no day.
    const ICSRuleSeries::Starts first = series.starts(at("2000-01-01T00:00:00Z"), at("2400-01-01T00:00:00Z"));
    EXPECT_TRUE(first.capped);
    EXPECT_EQ(first.dates, QList<Instant>{at("2000-01-01T09:00:00Z")});
    // The first day not walked: periods 0 to 99,999 cover the start day and the 99,999 after it,
    // so the cap falls on 16 October 2273.
    const qint64 beyondCap = CivilDate::daysFromCivil(2000, 1, 1) + 100'000;
    EXPECT_EQ(series.memo()->end, ICSSeriesMemo::End::capped(beyondCap));

    const int readingsBefore = *clock.readings;
    // This window lies wholly beyond the remembered cap. The answer is empty yet capped, since
    // instances there are unknown, while a window after a finished end is simply empty.
    const ICSRuleSeries::Starts again = series.starts(at("2300-01-01T00:00:00Z"), at("2301-01-01T00:00:00Z"));
    EXPECT_TRUE(again.capped);
    EXPECT_TRUE(again.dates.isEmpty());
    // Not one further clock reading, so the walk was not repeated.
    EXPECT_EQ(*clock.readings, readingsBefore);
}

} // namespace
} // namespace vantory
