/*
 * Checks how a list of events becomes occurrences inside one fixed window, June 2024 in UTC. Most
 * tests build events in memory, run X::expandIndexed() with a deadline on a hand-moved clock, and
 * compare the result as event indexes or as printable Emitted values. The deadline counts steps
 * and consults its clock only after stepsPerClockReading of them, so tests bring on expiry by the
 * number of steps charged before the part of interest. The fixture clears the once-only log state
 * around each test and captures messages, because several tests compare the exact summary line.
 */
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <chrono>
#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
namespace X = ICSOccurrenceExpander;

// Decides only where the whole-day event in OccurrencesCarryTheirEvents begins and ends; the timed
// events here all carry UTC times.
const QTimeZone berlin("Europe/Berlin");

// Dereferences the parse result directly, so it is meant for well-formed literals only.
Instant utc(const char* iso)
{
    return *Iso8601::parse(QString::fromLatin1(iso));
}

const DateInterval window{utc("2024-06-01T00:00:00Z"), utc("2024-07-01T00:00:00Z")};

// A timed event of half an hour, in UTC.
ICSEvent event(const QString& uid, Instant start)
{
    ICSEvent e;
    e.uid = uid;
    e.start = ICSDateTime::makeUtc(start);
    e.end = ICSDateTime::makeUtc(start.addSecs(1800));
    return e;
}

// An event that replaces the instance at `recurrenceID` and lasts half an hour from `start`; the
// two instants differ when the instance is moved.
ICSEvent overriding(const QString& uid, Instant recurrenceID, Instant start)
{
    ICSEvent e = event(uid, start);
    e.recurrenceID = ICSDateTime::makeUtc(recurrenceID);
    return e;
}

// A clock that reads 0 at first and, once moved, far beyond any limit.
struct FakeClock {
    // Shared because the clock's lambda keeps its own copy of the pointer: setting *late after a
    // deadline was built still reaches that deadline's clock.
    std::shared_ptr<bool> late = std::make_shared<bool>(false);
    ICSClock clock() const
    {
        return ICSClock{[late = late] { return *late ? ICSClock::Duration(1h) : ICSClock::Duration(0); }};
    }
};

// An occurrence reduced to text, so that a failed comparison prints readably. originalStart is
// empty for an event that does not recur and otherwise names its slot in the series.
struct Emitted {
    QString uid;
    QString start;
    std::optional<QString> originalStart;
    friend bool operator==(const Emitted&, const Emitted&) = default;
    friend void PrintTo(const Emitted& e, std::ostream* os)
    {
        *os << e.uid.toStdString() << " " << e.start.toStdString() << " @"
            << e.originalStart.value_or(u"-"_s).toStdString();
    }
};

// ref.event is an index, so `events` must be the very list that was expanded.
QList<Emitted> emitted(const QList<ICSOccurrenceRef>& refs, const QList<ICSEvent>& events)
{
    QList<Emitted> result;
    for (const ICSOccurrenceRef& ref : refs) {
        std::optional<QString> original;
        if (ref.originalStart)
            original = Iso8601::format(*ref.originalStart);
        result.append({events[ref.event].uid, Iso8601::format(ref.start), original});
    }
    return result;
}

class ICSOccurrenceExpanderTest : public ::testing::Test {
protected:
    // Reset on both sides: a line already logged by an earlier test would be held back here, and
    // one logged here would be held back in a later test.
    void SetUp() override { ICSLogOnce::resetForTesting(); }
    void TearDown() override { ICSLogOnce::resetForTesting(); }

    // Picks the feed-wide lines by their common prefix. Warnings about a single UID are left out,
    // so an empty result does not mean that nothing was logged.
    QStringList summaryLines() const
    {
        QStringList lines;
        for (const QString& message : log.messages()) {
            if (message.startsWith(u"Feed expansion"))
                lines.append(message);
        }
        return lines;
    }

    test::ScopedLogCapture log;
    FakeClock fake;
};

// Expands the list once at the cap and once with one event more: exactly reaching the cap still
// counts as complete, and only an occurrence beyond it does not.
TEST_F(ICSOccurrenceExpanderTest, StopsAtTheOccurrenceCap)
{
    QList<ICSEvent> events;
    // One event a minute: 20001 of them span just under 14 days, so all lie inside the 30-day
    // window and only the cap can cut the list.
    for (int i = 0; i < X::maxOccurrences + 1; ++i)
        events.append(event(u"e"_s + QString::number(i), window.start.addSecs(60 * i)));

    const QList<ICSEvent> atCap = events.first(X::maxOccurrences);
    ICSExpansionDeadline enough(2s, fake.clock());
    const ICSIndexedExpansion full = X::expandIndexed(atCap, window, berlin, enough, X::maxOccurrences);
    EXPECT_TRUE(full.isComplete);
    EXPECT_EQ(full.occurrences.size(), X::maxOccurrences);
    EXPECT_FALSE(enough.isExpired());
    EXPECT_TRUE(summaryLines().isEmpty());

    // The fake clock stays at 0 in this test, so passing time cannot be what expires this
    // deadline.
    ICSExpansionDeadline deadline(2s, fake.clock());
    const ICSIndexedExpansion over = X::expandIndexed(events, window, berlin, deadline, X::maxOccurrences);
    EXPECT_FALSE(over.isComplete);
    EXPECT_EQ(over.occurrences.size(), X::maxOccurrences);
    // The events are already in start order, so the last one kept is index 19999 and the one left
    // out is index 20000.
    EXPECT_EQ(over.occurrences.last().event, X::maxOccurrences - 1);
    // The cap ends the deadline too, but only the cap is reported.
    EXPECT_TRUE(deadline.isExpired());
    EXPECT_EQ(summaryLines(),
              QStringList{u"Feed expansion stopped at 20000 occurrences; later series are not shown"_s});
}

TEST_F(ICSOccurrenceExpanderTest, CompletenessIsTakenBeforeTheSortIsCharged)
{
    // Half a clock reading of emissions, then the sort's charge of as many steps reaches the
    // reading, which finds the time spent: the result was complete all the same.
    QList<ICSEvent> events;
    for (qint64 i = 0; i < ICSExpansionDeadline::stepsPerClockReading / 2; ++i)
        events.append(event(u"e"_s + QString::number(i), window.start.addSecs(60 * i)));
    // Built while the clock reads 0 and moved afterwards, so the next reading shows an hour gone
    // against a limit of 2 s.
    ICSExpansionDeadline deadline(2s, fake.clock());
    *fake.late = true;
    const ICSIndexedExpansion result = X::expandIndexed(events, window, berlin, deadline, X::maxOccurrences);
    EXPECT_TRUE(result.isComplete);
    EXPECT_EQ(result.occurrences.size(), events.size());
    // Complete and expired at once: completeness cannot be worked out from isExpired() after the
    // call.
    EXPECT_TRUE(deadline.isExpired());
    EXPECT_TRUE(summaryLines().isEmpty());
}

TEST_F(ICSOccurrenceExpanderTest, ExpandsUIDsInOrderOfFirstAppearance)
{
    // The later start of "a" comes first in the file, so both of a's masters are expanded before
    // "b", and the cap leaves "b" out although it starts earliest.
    ICSEvent second = event(u"a"_s, utc("2024-06-02T09:00:00Z"));
    second.masterOrdinal = 1;
    const QList<ICSEvent> events{event(u"a"_s, utc("2024-06-03T09:00:00Z")), event(u"b"_s, utc("2024-06-01T09:00:00Z")),
                                 second};
    ICSExpansionDeadline deadline(2s, fake.clock());
    // The cap applies before the sort: indexes 0 and 2 take the two places, and only then does
    // sorting by start put 2 June ahead of 3 June.
    const ICSIndexedExpansion result = X::expandIndexed(events, window, berlin, deadline, 2);
    EXPECT_FALSE(result.isComplete);
    EXPECT_EQ(emitted(result.occurrences, events),
              (QList<Emitted>{{u"a"_s, u"2024-06-02T09:00:00Z"_s, {}}, {u"a"_s, u"2024-06-03T09:00:00Z"_s, {}}}));
}

TEST_F(ICSOccurrenceExpanderTest, AfterTheDeadlineLaterSeriesKeepDTSTARTAndRDATEsOnly)
{
    // Enough single events to charge the deadline up to its first clock reading, which finds the
    // time spent; the daily series after them then loses its rule.
    QList<ICSEvent> events;
    for (qint64 i = 0; i < ICSExpansionDeadline::stepsPerClockReading; ++i)
        events.append(event(u"single-"_s + QString::number(i), window.start.addSecs(60 * i)));
    // The rule has no COUNT or UNTIL and would give 21 starts from 10 to 30 June, so a list of
    // only three shows that it was not used.
    ICSEvent daily = event(u"daily"_s, utc("2024-06-10T09:00:00Z"));
    daily.rrule = u"FREQ=DAILY"_s;
    // The last one lies beyond the window.
    daily.rdates = {ICSDateTime::makeUtc(utc("2024-06-12T15:00:00Z")),
                    ICSDateTime::makeUtc(utc("2024-06-20T15:00:00Z")),
                    ICSDateTime::makeUtc(utc("2024-08-01T15:00:00Z"))};
    events.append(daily);

    ICSExpansionDeadline deadline(2s, fake.clock());
    *fake.late = true;
    const ICSIndexedExpansion result = X::expandIndexed(events, window, berlin, deadline, X::maxOccurrences);
    EXPECT_FALSE(result.isComplete);
    EXPECT_TRUE(deadline.isExpired());
    QList<Emitted> series;
    for (const Emitted& e : emitted(result.occurrences, events)) {
        if (e.uid == u"daily")
            series.append(e);
    }
    // DTSTART and the two RDATEs inside the window. Each still names its own start as
    // originalStart, since the event remains a recurring one without its rule.
    EXPECT_EQ(series, (QList<Emitted>{
                          {u"daily"_s, u"2024-06-10T09:00:00Z"_s, u"2024-06-10T09:00:00Z"_s},
                          {u"daily"_s, u"2024-06-12T15:00:00Z"_s, u"2024-06-12T15:00:00Z"_s},
                          {u"daily"_s, u"2024-06-20T15:00:00Z"_s, u"2024-06-20T15:00:00Z"_s},
                      }));
    // The single events are all still there: running out of time costs later series their rules,
    // whereas the cap leaves out whole events.
    EXPECT_EQ(result.occurrences.size(), ICSExpansionDeadline::stepsPerClockReading + 3);
    EXPECT_EQ(summaryLines(),
              QStringList{u"Feed expansion stopped after 2 s; later series show only DTSTART, RDATEs and overrides"_s});
}

TEST_F(ICSOccurrenceExpanderTest, TheTimeLineShowsWholeSeconds)
{
    struct Case {
        ICSClock::Duration limit;
        QString line;
    };
    // The limit is cut to whole seconds, not rounded to the nearest: 1900 ms reads as 1 s, not 2
    // s.
    const Case cases[] = {
        {2s, u"Feed expansion stopped after 2 s; later series show only DTSTART, RDATEs and overrides"_s},
        {1900ms, u"Feed expansion stopped after 1 s; later series show only DTSTART, RDATEs and overrides"_s},
    };
    const QList<ICSEvent> events{event(u"a"_s, utc("2024-06-02T09:00:00Z"))};
    for (const Case& c : cases) {
        // A capture for each case, so that messages() holds the line of that case alone.
        test::ScopedLogCapture capture;
        FakeClock clock;
        ICSExpansionDeadline deadline(c.limit, clock.clock());
        *clock.late = true;
        // Charging a full interval in one go forces the clock reading, so the deadline has expired
        // before the expansion starts.
        deadline.charge(ICSExpansionDeadline::stepsPerClockReading);
        ASSERT_TRUE(deadline.isExpired());
        const ICSIndexedExpansion result = X::expandIndexed(events, window, berlin, deadline, X::maxOccurrences);
        EXPECT_FALSE(result.isComplete);
        // An event without a rule still gives its occurrence when no time is left at all.
        EXPECT_EQ(result.occurrences.size(), 1);
        EXPECT_EQ(capture.messages(), QStringList{c.line});
    }
}

TEST_F(ICSOccurrenceExpanderTest, SortsByStartThenUIDThenPosition)
{
    const Instant same = utc("2024-06-05T09:00:00Z");
    // Same UID and start as the "a" at index 3, so only the position in the list can order the
    // two.
    ICSEvent laterA = event(u"a"_s, same);
    laterA.masterOrdinal = 1;
    // Code-point order, not UTF-16 order: U+FF5E comes before U+1F600, whose first unit is a
    // surrogate below U+FF5E.
    const QList<ICSEvent> events{
        event(u"\U0001F600"_s, same),
        event(u"b"_s, same),
        event(u"\uFF5E"_s, same),
        event(u"a"_s, same),
        event(u"z"_s, same.addSecs(-60)),
        laterA,
        event(u"B"_s, same),
    };
    ICSExpansionDeadline deadline(2s, fake.clock());
    const ICSIndexedExpansion result = X::expandIndexed(events, window, berlin, deadline, X::maxOccurrences);
    EXPECT_TRUE(result.isComplete);
    QList<qint32> order;
    for (const ICSOccurrenceRef& ref : result.occurrences)
        order.append(ref.event);
    // Index 4 starts a minute before the rest. The others follow by UID: "B" (U+0042) at 6, "a" at
    // 3 and 5, "b" at 1, U+FF5E at 2 and U+1F600 at 0.
    EXPECT_EQ(order, (QList<qint32>{4, 6, 3, 5, 1, 2, 0}));

    // "é" written precomposed and decomposed: equal in code points, so the UID that appeared
    // first in the file comes first, both of its masters before the other form.
    ICSEvent laterE = event(u"\u00e9"_s, same);
    laterE.masterOrdinal = 1;
    const QList<ICSEvent> accented{event(u"\u00e9"_s, same), event(u"e\u0301"_s, same), laterE, event(u"f"_s, same)};
    ICSExpansionDeadline again(2s, fake.clock());
    order.clear();
    for (const ICSOccurrenceRef& ref : X::expandIndexed(accented, window, berlin, again, X::maxOccurrences).occurrences)
        order.append(ref.event);
    // Both spellings sort as the composed U+00E9, which comes after "f" (U+0066). Compared as
    // written, the decomposed one would begin with "e" (U+0065) and land before "f".
    EXPECT_EQ(order, (QList<qint32>{3, 0, 2, 1}));
}

TEST_F(ICSOccurrenceExpanderTest, OverridesWithoutAMaster)
{
    const Instant slot = utc("2024-06-05T09:00:00Z");
    const Instant moved = utc("2024-06-05T11:00:00Z");
    struct Case {
        const char* name;
        ICSEvent event;
        QList<Emitted> expected;
    };
    ICSEvent cancelled = overriding(u"o"_s, slot, moved);
    // Its times lie inside the window, so the status alone removes it.
    cancelled.status = u"CANCELLED"_s;
    // The slot is in June but the override's own start is in August: the start decides whether it
    // is in the window, not the slot.
    ICSEvent outside = overriding(u"o"_s, slot, utc("2024-08-05T11:00:00Z"));
    const Case cases[] = {
        {"stands at its own times",
         overriding(u"o"_s, slot, moved),
         {{u"o"_s, u"2024-06-05T11:00:00Z"_s, u"2024-06-05T09:00:00Z"_s}}},
        {"cancelled", cancelled, {}},
        {"outside the window", outside, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ICSEvent> events{c.event};
        ICSExpansionDeadline deadline(2s, fake.clock());
        const ICSIndexedExpansion result = X::expandIndexed(events, window, berlin, deadline, X::maxOccurrences);
        EXPECT_TRUE(result.isComplete);
        EXPECT_EQ(emitted(result.occurrences, events), c.expected);
    }
    // Looks at all messages, not just the summary lines: an override without a master is not
    // reported as a stray one.
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST_F(ICSOccurrenceExpanderTest, OnlyThePrimaryMasterTakesTheOverrides)
{
    ICSEvent single = event(u"s"_s, utc("2024-06-03T09:00:00Z"));
    ICSEvent daily = event(u"s"_s, utc("2024-06-03T12:00:00Z"));
    // Gives 12:00 on 3, 4 and 5 June; the override names the one on 4 June.
    daily.rrule = u"FREQ=DAILY;COUNT=3"_s;
    daily.masterOrdinal = 1;
    // The single event comes first in the list but has no rule, so the daily master is the primary
    // one and takes the override, although it stands last.
    const QList<ICSEvent> events{single, overriding(u"s"_s, utc("2024-06-04T12:00:00Z"), utc("2024-06-04T15:00:00Z")),
                                 daily};
    ICSExpansionDeadline deadline(2s, fake.clock());
    const ICSIndexedExpansion result = X::expandIndexed(events, window, berlin, deadline, X::maxOccurrences);
    EXPECT_TRUE(result.isComplete);
    EXPECT_EQ(emitted(result.occurrences, events), (QList<Emitted>{
                                                       {u"s"_s, u"2024-06-03T09:00:00Z"_s, {}},
                                                       {u"s"_s, u"2024-06-03T12:00:00Z"_s, u"2024-06-03T12:00:00Z"_s},
                                                       {u"s"_s, u"2024-06-04T15:00:00Z"_s, u"2024-06-04T12:00:00Z"_s},
                                                       {u"s"_s, u"2024-06-05T12:00:00Z"_s, u"2024-06-05T12:00:00Z"_s},
                                                   }));
    // The moved instance points at the override at index 1, not at the daily master at index 2, so
    // looking up its event yields the override's fields.
    EXPECT_EQ(result.occurrences[2].event, 1);
}

TEST(ICSOccurrenceExpander, PrimaryMaster)
{
    ICSEvent withRule = event(u"a"_s, window.start);
    withRule.rrule = u"not a rule"_s;
    const QList<ICSEvent> events{event(u"a"_s, window.start), withRule, event(u"a"_s, window.start), withRule};
    struct Case {
        QList<qsizetype> masters;
        std::optional<qsizetype> expected;
    };
    // Without a rule among them the first master listed wins, not the lowest index: {2, 0} gives
    // 2. In {0, 3, 1} both 3 and 1 have a rule, and 3 is listed first.
    const Case cases[] = {
        {{}, std::nullopt},
        {{0, 2}, 0},
        {{2, 0}, 2},
        // Any RRULE text counts, readable or not.
        {{0, 3, 1}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ICSEvent::primaryMaster(c.masters, events), c.expected);
}

TEST(ICSOccurrenceExpander, OccurrencesCarryTheirEvents)
{
    // No events at all is a complete expansion, not a failed one.
    EXPECT_EQ(X::expand({}, window, berlin, 2s, X::maxOccurrences), (ICSExpansion{{}, true}));

    ICSEvent allDay = event(u"day"_s, window.start);
    allDay.start = ICSDateTime::makeDate({2024, 6, 7});
    // Without an end the event lasts its one day: 7 June in Berlin, at UTC+2, runs from 22:00Z on
    // the 6th to 22:00Z on the 7th.
    allDay.end.reset();
    ICSEvent moved = overriding(u"moved"_s, utc("2024-06-03T09:00:00Z"), utc("2024-06-03T10:00:00Z"));
    // Out of start order and with one event in May, so the expected list shows both the sorting
    // and the window at work.
    const QList<ICSEvent> events{event(u"late"_s, utc("2024-06-09T09:00:00Z")), allDay, moved,
                                 event(u"outside"_s, utc("2024-05-01T09:00:00Z"))};

    const ICSExpansion expansion = X::expand(events, window, berlin, 2s, X::maxOccurrences);
    EXPECT_TRUE(expansion.isComplete);
    const QList<ICSOccurrence> expected{
        {moved, utc("2024-06-03T10:00:00Z"), utc("2024-06-03T10:30:00Z"), utc("2024-06-03T09:00:00Z"), false, nullptr},
        // A whole day starts at midnight in the default zone.
        {allDay, utc("2024-06-06T22:00:00Z"), utc("2024-06-07T22:00:00Z"), std::nullopt, true, nullptr},
        {events[0], utc("2024-06-09T09:00:00Z"), utc("2024-06-09T09:30:00Z"), std::nullopt, false, nullptr},
    };
    EXPECT_EQ(expansion.occurrences, expected);
    // This call takes neither a time limit nor a cap and must give the same list.
    EXPECT_EQ(X::occurrences(events, window, berlin), expected);
}

} // namespace
} // namespace vantory
