/*
 * Checks single events read from real calendar exports: their ends, their override ranges and the
 * starts their rules give. Each test loads one file through eventsOf(), with Berlin as the local
 * zone, and is skipped when the shared fixtures are absent. The two rule tests do not expand a
 * whole feed: they parse the event's rule and ask an ICSRuleSeries for the starts between two
 * instants, in the zone of the event's own start instead of Berlin.
 */
#include "ICSExpansionFixtures.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSRuleSeries.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

const QTimeZone berlin("Europe/Berlin");
// Fixed, so that reading a file does not depend on the day the tests run.
const Instant now = *Iso8601::parse(u"2024-06-01T12:00:00Z");

std::optional<QList<ICSEvent>> eventsOf(const char* name)
{
    return test::sharedFixtureEvents(QString::fromLatin1(name), berlin, now);
}

QStringList isoList(const QList<Instant>& instants)
{
    QStringList out;
    for (const Instant instant : instants)
        out.append(Iso8601::format(instant));
    return out;
}

constexpr const char* absent = test::sharedICSFixturesAbsent;

TEST(ICSRealWorldEvents, AnEndBeforeTheStartEndsAtTheStart)
{
    const std::optional<QList<ICSEvent>> events = eventsOf("end_before_start_event.ics");
    if (!events)
        GTEST_SKIP() << absent;
    ASSERT_EQ(events->size(), 1);
    EXPECT_EQ(Iso8601::format(events->first().endDate(berlin)), u"2019-03-04T07:30:00Z");
}

TEST(ICSRealWorldEvents, OverridesWithAndWithoutRange)
{
    const std::optional<QList<ICSEvent>> events = eventsOf("issue_75_range_parameter.ics");
    if (!events)
        GTEST_SKIP() << absent;
    ASSERT_EQ(events->size(), 4);
    QList<bool> ranges;
    QList<int> ordinals;
    for (const ICSEvent& event : *events) {
        ranges.append(event.recurrenceRangeIsThisAndFuture);
        ordinals.append(event.masterOrdinal);
    }
    // In file order: the master, an override with a range, a plain override and another with a
    // range.
    EXPECT_EQ(ranges, (QList<bool>{false, true, false, true}));
    // Overrides do not raise the ordinal: with a single master it is 0 for all four.
    EXPECT_EQ(ordinals, (QList<int>{0, 0, 0, 0}));
    EXPECT_EQ(events->first().rdates,
              QList<ICSDateTime>{ICSDateTime::makeUtc(*Iso8601::parse(u"2024-09-14T09:00:00Z"))});
}

TEST(ICSRealWorldEvents, ACountedSeriesInTheFeedsOwnZone)
{
    const std::optional<QList<ICSEvent>> events = eventsOf("event_10_times.ics");
    if (!events)
        GTEST_SKIP() << absent;
    ASSERT_EQ(events->size(), 1);
    const ICSEvent& event = events->first();
    ICSRuleSeries series(*ICSRecurrenceRule::parse(*event.rrule), event.start, *event.start.timeZone());
    const ICSRuleSeries::Starts starts =
        series.starts(*Iso8601::parse(u"2020-01-01T00:00:00Z"), *Iso8601::parse(u"2020-03-01T00:00:00Z"));
    QStringList expected;
    // Ten starts, 13 to 22 January. The range asked for runs on to 1 March, so it is the rule that
    // ends the list, not the range.
    for (int day = 13; day <= 22; ++day)
        expected.append(QStringLiteral("2020-01-%1T06:45:00Z").arg(day));
    EXPECT_EQ(isoList(starts.dates), expected);
    EXPECT_FALSE(starts.capped);
}

TEST(ICSRealWorldEvents, AWeeklySeriesKeepsItsLocalTimeWhenLisbonChangesClocks)
{
    const std::optional<QList<ICSEvent>> events = eventsOf("issue_48_daylight_aware_repeats.ics");
    if (!events)
        GTEST_SKIP() << absent;
    ASSERT_EQ(events->size(), 1);
    const ICSEvent& event = events->first();
    // The zone is dereferenced below, so a start without one must end the test here.
    ASSERT_TRUE(event.start.timeZone());
    ICSRuleSeries series(*ICSRecurrenceRule::parse(*event.rrule), event.start, *event.start.timeZone());
    const ICSRuleSeries::Starts starts =
        series.starts(*Iso8601::parse(u"2020-10-12T00:00:00Z"), *Iso8601::parse(u"2020-11-03T00:00:00Z"));
    // 11:30 in Lisbon: summer time (UTC+1) until 25 October, then UTC.
    EXPECT_EQ(isoList(starts.dates), (QStringList{u"2020-10-12T10:30:00Z"_s, u"2020-10-19T10:30:00Z"_s,
                                                  u"2020-10-26T11:30:00Z"_s, u"2020-11-02T11:30:00Z"_s}));
}

} // namespace
} // namespace vantory
