/*
 * Checks how a list of meetings becomes the rows of a timeline: the ids that rows are keyed by,
 * the meeting picked as anchor, the state of each row and the order of headers, meetings, now
 * marker and snap anchor. The timeline() helper runs the whole path: the presentation sorts the
 * meetings and gives them states, the identity code picks the anchor, and the builder groups them
 * into days. These steps must get the same current instant, or the anchor and the row states could
 * disagree. Other tests call one step alone.
 */
#include "LauncherCore/Panel/MeetingTimelineIdentity.h"
#include "LauncherCore/Panel/MeetingTimelineItemBuilder.h"
#include "LauncherCore/Panel/MeetingTimelinePresentation.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

#include <cmath>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using State = TimelineRowState;
using Order = MeetingListOrder;

const QTimeZone berlin("Europe/Berlin");

// Berlin is only the default: the tests of other zones pass their own, and the wall-clock time is
// read there.
Instant berlinTime(QDate date, int hour, int minute = 0, const QTimeZone& zone = berlin)
{
    return Instant::fromDateTime(QDateTime(date, QTime(hour, minute), zone));
}

const QDate tuesday(2025, 3, 4);

// 2025-03-04 in Berlin.
Instant at(int hour, int minute = 0)
{
    return berlinTime(tuesday, hour, minute);
}

// Without an id of its own a meeting gets one made from its title, so two calls with one title and
// different starts give two occurrences of the same event.
Meeting meeting(const QString& title, Instant start, Instant end, const QString& id = {}, bool allDay = false)
{
    return Meeting({.id = id.isEmpty() ? u"E-"_s + title : id,
                    .title = title,
                    .startDate = start,
                    .endDate = end,
                    .isAllDay = allDay});
}

Meeting hour(const QString& title, Instant start)
{
    return meeting(title, start, start.addSecs(3600));
}

// The layout in a few letters: "H:title", a meeting's title, "anchor", "now".
QStringList describe(const QList<TimelineItem>& items)
{
    QStringList out;
    for (const TimelineItem& item : items) {
        switch (item.kind()) {
        case TimelineItem::Kind::header:
            out << u"H:"_s + item.title();
            break;
        case TimelineItem::Kind::meeting:
            out << item.entry()->meeting().title();
            break;
        case TimelineItem::Kind::snapAnchor:
            out << u"anchor"_s;
            break;
        case TimelineItem::Kind::nowMarker:
            out << u"now"_s;
            break;
        }
    }
    return out;
}

QString dayTitle(Instant dayStart)
{
    // A plain ISO date keeps the headers free of locale and wording. The date is taken in Berlin,
    // so tests with another display zone bring their own title function.
    return dayStart.toDateTime(berlin).date().toString(Qt::ISODate);
}

// The list view's way of making the timeline: entries, anchor, items.
QList<TimelineItem> timeline(const QList<Meeting>& meetings, Order order, Instant now,
                             const QTimeZone& display = berlin, const QTimeZone& system = berlin)
{
    return MeetingTimelineItemBuilder::items(MeetingTimelinePresentation::timelineEntries(meetings, now), order,
                                             MeetingTimelineIdentity::startupAnchorOccurrenceID(meetings, now), display,
                                             now, dayTitle, system);
}

TEST(MeetingTimelineIdentity, OccurrenceKeyIsTheIdAndTheStartsBitPattern)
{
    // 1.0 is 0x3FF0000000000000; a whole second is a long number, not a count of seconds.
    EXPECT_EQ(MeetingTimelineIdentity::occurrenceKey(u"E1", 1.0), u"meeting:E1:4607182418800017408"_s);
    EXPECT_EQ(MeetingTimelineIdentity::occurrenceKey(u"E1", 0.0), u"meeting:E1:0"_s);
    // The sign bit makes an early date's key large, never negative.
    EXPECT_EQ(MeetingTimelineIdentity::occurrenceKey(u"E1", -1.0), u"meeting:E1:13830554455654793216"_s);

    // Seconds are counted from 2001, so this start is the 1.0 above and must end in the same
    // number.
    const Meeting m = meeting(u"Standup"_s, Instant::fromSecondsSince2001(1), Instant::fromSecondsSince2001(61));
    EXPECT_EQ(MeetingTimelineIdentity::occurrenceKey(m), u"meeting:E-Standup:4607182418800017408"_s);
    // The row takes its id from the meeting's occurrence, so it can be compared with an anchor id
    // directly.
    EXPECT_EQ(TimelineEntry(m, State::future).id(), MeetingTimelineIdentity::occurrenceKey(m));
}

TEST(MeetingTimelineIdentity, StartsThatDifferInTheLastBitAreDifferentOccurrences)
{
    // Near 7.6e8 seconds neighbouring doubles lie about a ten-millionth of a second apart. Both
    // would print alike if the key used a rounded decimal; the bit pattern keeps them apart.
    const double start = MeetingTimelineIdentity::referenceSeconds(at(9));
    const double nextUp = std::nextafter(start, 1e300);
    ASSERT_NE(start, nextUp);
    EXPECT_NE(MeetingTimelineIdentity::occurrenceKey(u"E1", start),
              MeetingTimelineIdentity::occurrenceKey(u"E1", nextUp));
    EXPECT_EQ(MeetingTimelineIdentity::occurrenceKey(u"E1", start),
              MeetingTimelineIdentity::occurrenceKey(u"E1", start));
    // A millisecond apart, as instants.
    const Meeting a = meeting(u"A"_s, at(9), at(10), u"E1"_s);
    const Meeting b = meeting(u"A"_s, at(9).addMSecs(1), at(10), u"E1"_s);
    EXPECT_NE(MeetingTimelineIdentity::occurrenceKey(a), MeetingTimelineIdentity::occurrenceKey(b));
}

TEST(MeetingTimelineIdentity, HeaderIDIsTheShortestDecimalWithAFraction)
{
    // The decimal has just enough digits to give the same double back: 0.1 + 0.2 needs seventeen,
    // 0.5 only one. A whole number still gets ".0", and a negative one puts its minus after the
    // hyphen of the prefix.
    const struct {
        double seconds;
        QString expected;
    } cases[] = {
        {0.0, u"header-0.0"_s},
        {762735600.0, u"header-762735600.0"_s},
        // Trailing zeros never turn into an exponent.
        {800000000.0, u"header-800000000.0"_s},
        {1e9, u"header-1000000000.0"_s},
        {-86400.0, u"header--86400.0"_s},
        {0.5, u"header-0.5"_s},
        {0.1 + 0.2, u"header-0.30000000000000004"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingTimelineIdentity::headerID(c.seconds), c.expected) << c.seconds;
    EXPECT_EQ(MeetingTimelineIdentity::headerID(Instant::fromSecondsSince2001(762735600)), u"header-762735600.0"_s);
}

TEST(MeetingTimelineIdentity, AllSnapshotMeetingsListsEachOccurrenceOnceInSnapshotOrder)
{
    const Meeting upcoming = hour(u"Review"_s, at(14));
    const Meeting past = hour(u"Standup"_s, at(9));
    const Meeting tomorrow = hour(u"Planning"_s, berlinTime(tuesday.addDays(1), 10));
    // The same id at another start is another occurrence.
    const Meeting nextWeek = hour(u"Review"_s, berlinTime(tuesday.addDays(7), 14));
    // Seven entries go in and four come out. Today's upcoming meetings are taken first, then
    // today's past ones, then the schedule sections; whatever was met before is skipped. Review
    // comes before Standup although it starts later, and tomorrow's Planning is not repeated by
    // the Later section.
    MeetingSnapshot snapshot;
    snapshot.todayUpcoming = {upcoming};
    snapshot.todayPast = {past};
    snapshot.scheduleSections = {{at(0), u"Today"_s, {past, upcoming}},
                                 {berlinTime(tuesday.addDays(1), 0), u"Tomorrow"_s, {tomorrow}},
                                 {berlinTime(tuesday.addDays(7), 0), u"Later"_s, {nextWeek, tomorrow}}};
    // Launcher sections are not gathered: this meeting stands nowhere else and must not turn up.
    snapshot.launcherSections = {{at(0), u"Ignored"_s, {hour(u"Launcher only"_s, at(16))}}};

    const QList<Meeting> all = MeetingTimelineIdentity::allSnapshotMeetings(snapshot);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0], upcoming);
    EXPECT_EQ(all[1], past);
    EXPECT_EQ(all[2], tomorrow);
    EXPECT_EQ(all[3], nextWeek);
    EXPECT_TRUE(MeetingTimelineIdentity::allSnapshotMeetings(MeetingSnapshot::empty()).isEmpty());
}

TEST(MeetingTimelineIdentity, StartupAnchor)
{
    const Meeting startedTenAgo = hour(u"Started 10 ago"_s, at(11, 50));
    const Meeting startedTwentyAgo = hour(u"Started 20 ago"_s, at(11, 40));
    const Meeting inFive = hour(u"In 5"_s, at(12, 5));
    const Meeting inFifty = hour(u"In 50"_s, at(12, 50));
    const Meeting alsoInFive = meeting(u"Also in 5"_s, at(12, 5), at(12, 30));
    const Meeting sameStartA = hour(u"Same A"_s, at(11, 55));
    const Meeting sameStartB = hour(u"Same B"_s, at(11, 55));
    const Meeting yesterday = hour(u"Yesterday"_s, berlinTime(tuesday.addDays(-1), 9));
    const Meeting lastWeek = hour(u"Last week"_s, berlinTime(tuesday.addDays(-7), 9));
    const Meeting nextWeek = hour(u"Next week"_s, berlinTime(tuesday.addDays(7), 9));
    const Meeting inTwoDays = hour(u"In two days"_s, berlinTime(tuesday.addDays(2), 9));
    // Five minutes long, ended three minutes ago: still just started (end grace).
    const Meeting shortEnded = meeting(u"Short"_s, at(11, 52), at(11, 57));

    // Now is 12:00. A meeting that has just started wins, the earliest one if there are several:
    // 11:50 before 11:52. Ten minutes ago counts as just started, twenty does not. Failing that
    // comes the earliest meeting still ahead, 12:05 before 12:50, and with none ahead the one that
    // started last. Equal starts go to the first listed, so the order of the input matters.
    const struct {
        const char* name;
        QList<Meeting> meetings;
        std::optional<Meeting> anchor;
    } cases[] = {
        {"no meetings", {}, std::nullopt},
        {"just started beats a meeting about to start", {inFive, startedTenAgo}, startedTenAgo},
        {"in progress is not just started", {startedTwentyAgo, inFifty, inFive}, inFive},
        {"equal starts keep the first listed", {sameStartB, sameStartA}, sameStartB},
        {"equal future starts keep the first listed", {alsoInFive, inFive}, alsoInFive},
        {"earliest just started", {shortEnded, startedTenAgo}, startedTenAgo},
        {"only other days: the earliest future", {nextWeek, yesterday, inTwoDays}, inTwoDays},
        {"only the past: the latest", {lastWeek, yesterday, startedTwentyAgo}, startedTwentyAgo},
    };
    for (const auto& c : cases) {
        const std::optional<QString> expected =
            c.anchor ? std::optional(MeetingTimelineIdentity::occurrenceKey(*c.anchor)) : std::nullopt;
        EXPECT_EQ(MeetingTimelineIdentity::startupAnchorOccurrenceID(c.meetings, at(12)), expected) << c.name;
    }
}

TEST(MeetingTimelinePresentation, RowStates)
{
    const Meeting started = hour(u"Started"_s, at(11, 40)); // in progress
    const Meeting justStarted = hour(u"Just"_s, at(11, 55)); // just started
    const Meeting shortEnded3 = meeting(u"Ended 3"_s, at(11, 52), at(11, 57));
    // Started 11 minutes ago and ended 6 minutes ago, so it is past, while the one that ended 3
    // minutes ago still counts as current.
    const Meeting shortEnded6 = meeting(u"Ended 6"_s, at(11, 49), at(11, 54));
    const Meeting next = hour(u"Next"_s, at(13));
    // Another occurrence of the next meeting's event carries its id too.
    const Meeting nextAgain = meeting(u"Next"_s, at(15), at(16), next.id());
    const Meeting nextEarlier = meeting(u"Next"_s, at(8), at(9), next.id());
    const Meeting later = hour(u"Later"_s, at(17));

    // The next id alone does not make a row `next`: the occurrence at 08:00 has the id too but is
    // over, so it is past. The one at 15:00 is still ahead and becomes `next` beside the one at
    // 13:00.
    const QList<TimelineEntry> entries = MeetingTimelinePresentation::entries(
        {started, justStarted, shortEnded3, shortEnded6, next, nextAgain, nextEarlier, later}, next.id(), at(12));
    const State expected[] = {State::current, State::current, State::current, State::past,
                              State::next,    State::next,    State::past,    State::future};
    ASSERT_EQ(entries.size(), std::size(expected));
    for (qsizetype i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].state(), expected[i]) << entries[i].meeting().title().toStdString();

    // Without a next id nothing is `next`.
    for (const TimelineEntry& entry : MeetingTimelinePresentation::entries({next}, std::nullopt, at(12)))
        EXPECT_EQ(entry.state(), State::future);
}

TEST(MeetingTimelinePresentation, TimelineEntriesAreLaterFirstWithTheChronologicalNext)
{
    const Meeting a = hour(u"A"_s, at(9));
    const Meeting b = hour(u"B"_s, at(14));
    const Meeting c = hour(u"C"_s, at(16));
    // Given out of order. The result runs from 16:00 down to 09:00, yet `next` is the earliest
    // meeting ahead, 14:00, and not the first row.
    const QList<TimelineEntry> entries = MeetingTimelinePresentation::timelineEntries({a, c, b}, at(12));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].meeting(), c);
    EXPECT_EQ(entries[0].state(), State::future);
    EXPECT_EQ(entries[1].meeting(), b);
    EXPECT_EQ(entries[1].state(), State::next);
    EXPECT_EQ(entries[2].meeting(), a);
    EXPECT_EQ(entries[2].state(), State::past);
}

TEST(MeetingTimelineItemBuilder, TheTwoOrders)
{
    // The titles are compared under a fixed default locale; the C locale is set at the end for the
    // tests that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Only the start is turned round between the two orders. After equal starts both put the later
    // end first, then the lower title with numbers read as numbers (9 before 10) and case ignored,
    // then the smaller id. A meeting is never ahead of itself, which a sort needs from its
    // comparison: two falses mean equal.
    const struct {
        const char* name;
        Meeting a, b;
        bool laterFirst; // a before b, later-first
        bool earliestFirst; // a before b, earliest-first
    } cases[] = {
        {"later start", hour(u"X"_s, at(10)), hour(u"X"_s, at(9)), true, false},
        {"equal starts, later end", meeting(u"X"_s, at(9), at(10)), meeting(u"X"_s, at(9), at(9, 30)), true, true},
        {"numeric titles", hour(u"Call 9"_s, at(9)), hour(u"Call 10"_s, at(9)), true, true},
        {"numeric titles, other way", hour(u"Call 10"_s, at(9)), hour(u"Call 9"_s, at(9)), false, false},
        {"case-insensitive titles fall to the id", meeting(u"review"_s, at(9), at(10), u"B"_s),
         meeting(u"Review"_s, at(9), at(10), u"A"_s), false, false},
        {"smaller id", meeting(u"Review"_s, at(9), at(10), u"A"_s), meeting(u"review"_s, at(9), at(10), u"B"_s), true,
         true},
        {"the same meeting", hour(u"X"_s, at(9)), hour(u"X"_s, at(9)), false, false},
    };
    const TimelineTitleOrder titles;
    for (const auto& c : cases) {
        EXPECT_EQ(MeetingTimelineItemBuilder::isOrderedLaterFirst(c.a, c.b), c.laterFirst) << c.name;
        EXPECT_EQ(MeetingTimelineItemBuilder::isOrderedEarliestFirst(c.a, c.b, titles), c.earliestFirst) << c.name;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(MeetingTimelineItemBuilder, LayoutsOfToday)
{
    const Meeting s1 = hour(u"S1"_s, at(8));
    const Meeting s2 = hour(u"S2"_s, at(9));
    const Meeting a = hour(u"A"_s, at(14));
    const Meeting f = hour(u"F"_s, at(16));
    // Started five minutes before now, so it is the anchor although a meeting is still ahead.
    const Meeting aJust = hour(u"A just"_s, at(11, 55));
    const Meeting other = hour(u"Other"_s, berlinTime(tuesday.addDays(1), 9));
    const QString today = u"H:2025-03-04"_s;
    const QString tomorrow = u"H:2025-03-05"_s;

    // The now marker lies between the started and the coming meetings of today, and is left out
    // when none has started. The anchor stands before its meeting with the earliest first and
    // after it with the latest first. With S1, S2, A and F at 12:00 the anchor meeting is A, at
    // 14:00: "now, anchor, A" one way and "A, anchor, now" the other. If all of today has started,
    // the marker ends the day or, latest first, opens it.
    const struct {
        const char* name;
        Order order;
        QList<Meeting> meetings;
        QStringList expected;
    } cases[] = {
        {"earliest first, some started",
         Order::earliestFirst,
         {f, s2, a, s1},
         {today, u"S1"_s, u"S2"_s, u"now"_s, u"anchor"_s, u"A"_s, u"F"_s}},
        {"earliest first, all started, anchor elsewhere",
         Order::earliestFirst,
         {s1, s2, other},
         {today, u"S1"_s, u"S2"_s, u"now"_s, tomorrow, u"anchor"_s, u"Other"_s}},
        {"earliest first, none started", Order::earliestFirst, {f, a}, {today, u"anchor"_s, u"A"_s, u"F"_s}},
        {"upcoming first, some started",
         Order::upcomingFirst,
         {s1, a, f, s2},
         {today, u"F"_s, u"A"_s, u"anchor"_s, u"now"_s, u"S2"_s, u"S1"_s}},
        {"upcoming first, anchor just started",
         Order::upcomingFirst,
         {s1, aJust, f},
         {today, u"F"_s, u"now"_s, u"A just"_s, u"anchor"_s, u"S1"_s}},
        {"upcoming first, none started", Order::upcomingFirst, {a, f}, {today, u"F"_s, u"A"_s, u"anchor"_s}},
        {"upcoming first, days latest first",
         Order::upcomingFirst,
         {s1, other},
         {tomorrow, u"Other"_s, u"anchor"_s, today, u"now"_s, u"S1"_s}},
        {"no meetings: nothing at all", Order::earliestFirst, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(timeline(c.meetings, c.order, at(12))), c.expected) << c.name;
}

TEST(MeetingTimelineItemBuilder, TheExamplesOfAMiddayWithTwoMeetings)
{
    const Meeting morning = hour(u"09:00"_s, at(9));
    const Meeting afternoon = hour(u"14:00"_s, at(14));
    const QList<TimelineItem> earliest = timeline({morning, afternoon}, Order::earliestFirst, at(12));
    EXPECT_EQ(describe(earliest), (QStringList{u"H:2025-03-04"_s, u"09:00"_s, u"now"_s, u"anchor"_s, u"14:00"_s}));
    EXPECT_EQ(describe(timeline({morning, afternoon}, Order::upcomingFirst, at(12))),
              (QStringList{u"H:2025-03-04"_s, u"14:00"_s, u"anchor"_s, u"now"_s, u"09:00"_s}));

    // The ids the rows are keyed by.
    ASSERT_EQ(earliest.size(), 5);
    // A header is keyed by midnight of its day. The marker and the anchor have fixed ids, so a
    // timeline can hold one of each without a clash.
    EXPECT_EQ(earliest[0].id(), MeetingTimelineIdentity::headerID(at(0)));
    EXPECT_EQ(earliest[1].id(), MeetingTimelineIdentity::occurrenceKey(morning));
    EXPECT_EQ(earliest[2].id(), u"timeline-now-marker"_s);
    EXPECT_EQ(earliest[3].id(), u"timeline-snap-anchor"_s);
    EXPECT_EQ(earliest[4].entry()->state(), State::next);
}

TEST(MeetingTimelineItemBuilder, OtherDaysHaveNoNowMarker)
{
    const Meeting yesterday = hour(u"Yesterday"_s, berlinTime(tuesday.addDays(-1), 9));
    const Meeting inTwoDays = hour(u"Later"_s, berlinTime(tuesday.addDays(2), 9));
    // Neither day is today, so no place for the marker exists in either order; the anchor is there
    // once all the same, at the earliest meeting ahead.
    for (const Order order : {Order::earliestFirst, Order::upcomingFirst}) {
        const QStringList layout = describe(timeline({yesterday, inTwoDays}, order, at(12)));
        EXPECT_FALSE(layout.contains(u"now"_s)) << layout.join(u' ').toStdString();
        EXPECT_EQ(layout.count(u"anchor"_s), 1);
    }
    EXPECT_EQ(describe(timeline({yesterday, inTwoDays}, Order::earliestFirst, at(12))),
              (QStringList{u"H:2025-03-03"_s, u"Yesterday"_s, u"H:2025-03-06"_s, u"anchor"_s, u"Later"_s}));
}

TEST(MeetingTimelineItemBuilder, AllDayMeetingsKeepTheirDateInAFarZone)
{
    // Tokyo is the display zone and New York the system zone. An all-day date is read in the
    // second, while a timed meeting is placed by the first.
    const QTimeZone tokyo("Asia/Tokyo");
    const QTimeZone newYork("America/New_York");
    // All-day dates are written at midnight of the system zone (here New York).
    const Meeting allDay = meeting(u"Holiday"_s, berlinTime(QDate(2025, 3, 10), 0, 0, newYork),
                                   berlinTime(QDate(2025, 3, 11), 0, 0, newYork), {}, true);
    // 20:00 in New York on 10 March is already 11 March in Tokyo.
    const Meeting evening = hour(u"Evening"_s, berlinTime(QDate(2025, 3, 10), 20, 0, newYork));
    // Nine days before the meetings, so the layout has no now marker.
    const Instant now = berlinTime(QDate(2025, 3, 1), 12, 0, tokyo);
    // Writes the full time with its offset, which shows that a day begins at midnight in Tokyo and
    // not elsewhere.
    const auto tokyoTitle = [&](Instant day) { return day.toDateTime(tokyo).toString(Qt::ISODate); };

    const QList<TimelineItem> items =
        MeetingTimelineItemBuilder::items(MeetingTimelinePresentation::timelineEntries({allDay, evening}, now),
                                          Order::earliestFirst, std::nullopt, tokyo, now, tokyoTitle, newYork);
    EXPECT_EQ(describe(items), (QStringList{u"H:2025-03-10T00:00:00+09:00"_s, u"Holiday"_s,
                                            u"H:2025-03-11T00:00:00+09:00"_s, u"Evening"_s}));
    // The header of the all-day meeting is keyed by Tokyo's midnight, although the meeting itself
    // starts at New York's.
    EXPECT_EQ(items[0].id(), MeetingTimelineIdentity::headerID(berlinTime(QDate(2025, 3, 10), 0, 0, tokyo)));
}

// 23:30 in Berlin is 12:30 on 5 March in Kiritimati and 17:30 on 4 March in New York, which gives
// the two headers.
TEST(MeetingTimelineItemBuilder, DayStartsFollowTheDisplayZone)
{
    // 23:30 in Berlin is the next day in Kiritimati (UTC+14) and the same day in New York.
    const Meeting late = meeting(u"Late"_s, at(23, 30), at(23, 45));
    const Instant now = at(10);
    // The inner closure keeps a copy of the zone, so it stays usable after the outer call has
    // returned.
    const auto titleIn = [](const QTimeZone& zone) {
        return [zone](Instant day) { return day.toDateTime(zone).toString(Qt::ISODate); };
    };
    for (const auto& [zoneName, header] : {std::pair{"Pacific/Kiritimati", u"H:2025-03-05T00:00:00+14:00"_s},
                                           std::pair{"America/New_York", u"H:2025-03-04T00:00:00-05:00"_s}}) {
        const QTimeZone zone(zoneName);
        const QList<TimelineItem> items =
            MeetingTimelineItemBuilder::items(MeetingTimelinePresentation::timelineEntries({late}, now),
                                              Order::upcomingFirst, std::nullopt, zone, now, titleIn(zone), zone);
        // constFirst needs an item, so an empty list has to end the test here.
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(describe(items).constFirst(), header) << zoneName;
    }
}

} // namespace
} // namespace vantory
