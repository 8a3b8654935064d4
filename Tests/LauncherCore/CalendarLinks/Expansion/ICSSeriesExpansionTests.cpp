/*
 * Runs iCalendar text through the parser and the series expander, then compares the resulting
 * occurrences with lists of readable lines in Berlin time. Each case builds VEVENT text, the
 * fixture splits the parsed events into one master and its overrides, expands them over a
 * half-open window and turns every occurrence into a line such as "2024-03-05 11:00-11:30 #1 from
 * 2024-03-05 09:00". Warnings are checked through a captured log. Since some of them are issued
 * once only, the set of those already given has to be cleared before a case that expects its own.
 */
#include "ICSExpansionFixtures.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSExpansionContext.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneTable.h"
#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTimeZone>

#include <chrono>

namespace vantory {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The one zone for parsing, expanding and printing. In 2024 it is at UTC+1 until the night to 31
// March and at UTC+2 after it, which is why so many cases lie around that date.
const QTimeZone berlin("Europe/Berlin");

// Time stands still at zero, so a deadline measured with this clock cannot run out while a test is
// slow; it ends only when something expires it explicitly.
ICSClock stoppedClock()
{
    return ICSClock{[] { return ICSClock::Duration(0); }};
}

// Reads the text as Berlin wall-clock time, so window bounds keep their local hour on both sides
// of the change to summer time.
Instant local(const char* text)
{
    return test::wallInstant(text, berlin);
}

// "2024-03-29 10:30-12:00 #1 from 2024-03-29 09:00": Berlin times, the event's position, the
// original start when there is one.
QString describe(const ICSOccurrenceRef& ref)
{
    // The number is the event's index in the parsed list. With the master written first it is #0,
    // and the overrides count from #1 in the order of the text.
    QString text = test::wallSpan(ref, berlin) + u" #"_s + QString::number(ref.event);
    // An unchanged instance of a recurring series also has an original start, equal to its own
    // start. Only an event that does not recur, and is not replaced, goes without.
    if (ref.originalStart)
        text += u" from "_s + test::wallText(*ref.originalStart, berlin);
    if (ref.isAllDay)
        text += u" all-day"_s;
    return text;
}

// The end line is appended directly, so `lines` must finish with a newline. The UID is the same
// for each event, which makes masters and overrides one series and fixes the UID in the expected
// warnings.
QByteArray vevent(const QByteArray& lines)
{
    return "BEGIN:VEVENT\nUID:series\n" + lines + "END:VEVENT\n";
}

// Wraps the events in a calendar and parses them. The position of an event in the returned list is
// what the expander gets as index and what the expected lines show after "#".
QList<ICSEvent> eventsOf(const QByteArray& vevents)
{
    const ICSParseResult<ICSComponent> root = ICSParser::parse("BEGIN:VCALENDAR\n" + vevents + "END:VCALENDAR\n");
    // EXPECT and an explicit return, because GoogleTest's ASSERT macros return without a value and
    // so cannot be used in a function that returns a list.
    EXPECT_TRUE(root);
    if (!root)
        return {};
    // The instant is a constant and not the current time, so the input to the zone table is the
    // same on any day the tests run.
    ICSTimeZoneTable zones(*root, berlin, local("2024-06-01 12:00"));
    return ICSEvent::events(*root, zones, std::nullopt, MeetingURLExtractor::isOpenableJoinURL);
}

// Gets the UID part from the logging code itself, so the expectations spell out only the text
// after it and do not depend on how a UID is written.
QString warning(const char* rest)
{
    return ICSLogOnce::uidWarning(u"series", QString::fromUtf8(rest));
}

// Expected when an override names no instance of its series although its own time lies in the
// window. With its own time outside the window the override is dropped without this line.
const QString strayWarning = warning(": ignoring override whose RECURRENCE-ID is not in the series");

// Holds the limits given to an expansion, the flags read back from it and the captured log. A test
// may change `cap` or expire `deadline` before it calls expand().
class ICSSeriesExpansionTest : public ::testing::Test {
protected:
    // The once-only set outlives a single test, so a warning already given elsewhere would be
    // missing here. Clearing it on both sides keeps tests independent of their order.
    void SetUp() override { ICSLogOnce::resetForTesting(); }
    void TearDown() override { ICSLogOnce::resetForTesting(); }

    // The first event without RECURRENCE-ID expanded with every override of the text, in order of
    // start (then position), over [from, to) on Berlin's wall clock.
    QStringList expand(const QByteArray& vevents, const char* from, const char* to)
    {
        const QList<ICSEvent> events = eventsOf(vevents);
        // -1 stands for "no master yet"; 0 cannot, as it is the usual index of the master.
        qsizetype master = -1;
        QList<qsizetype> overrides;
        for (qsizetype i = 0; i < events.size(); ++i) {
            // Overrides keep the order of the text, which matters when two name the same instance:
            // the later one wins. A second event without RECURRENCE-ID would be passed over.
            if (events[i].recurrenceID)
                overrides.append(i);
            else if (master < 0)
                master = i;
        }
        if (master < 0) {
            // Marks the test as failed and goes on to the return, since this function has a result
            // to give back.
            ADD_FAILURE() << "no master";
            return {};
        }
        // The context lives for one call, but it works on the fixture's deadline. A deadline
        // expired before the call counts in it, and one expired by the expansion can still be seen
        // by the test afterwards.
        ICSExpansionContext context(deadline, cap);
        QList<ICSOccurrenceRef> output;
        ICSOccurrenceExpander::expandSeries(master, overrides, events, {local(from), local(to)}, berlin, context,
                                            output);
        // The flags are copied out because the context ends with this call; they describe the last
        // expansion only.
        isFull = context.isFull;
        isTruncated = context.isTruncated;
        // The expected lists are in order of time, so sorting here frees them from the order in
        // which the expander adds rule instances, RDATEs and overrides.
        test::sortByStart(output);
        QStringList described;
        // as_const keeps the range-for from detaching the implicitly shared Qt list, which could
        // copy it.
        for (const ICSOccurrenceRef& ref : std::as_const(output))
            described.append(describe(ref));
        return described;
    }

    // The same from a fresh once-only set and log, so that each case shows its own warnings.
    QStringList expandAfresh(const QByteArray& vevents, const char* from, const char* to)
    {
        // Both resets are needed: without the first a repeated warning would stay silent, without
        // the second the lines of earlier cases would still be in the log.
        ICSLogOnce::resetForTesting();
        log.sink().clear();
        return expand(vevents, from, to);
    }

    test::ScopedLogCapture log;
    // An hour on a clock that never moves, so by default no expansion is cut short by time.
    ICSExpansionDeadline deadline{1h, stoppedClock()};
    // Far above the handful of occurrences in any window here, so it has no effect unless a test
    // lowers it.
    qsizetype cap = 20000;
    bool isFull = false;
    bool isTruncated = false;
};

// A daily series at 09:00 in Berlin from Monday 25 March 2024; summer time begins on day 7.
const QByteArray dailyAtNine = vevent("DTSTART;TZID=Europe/Berlin:20240325T090000\n"
                                      "DTEND;TZID=Europe/Berlin:20240325T100000\n"
                                      "RRULE:FREQ=DAILY\n");

// `recurrenceID` is joined straight to the property name and must bring its own separator:
// ":20240305T080000Z" for a bare value, or ";TZID=Europe/Berlin:20240305T090000" with parameters.
// `extra` takes whole lines, each with its newline. The name is allowed because `override` is a
// keyword only after a member function's declarator.
QByteArray override(const char* recurrenceID, const char* start, const char* end, const char* extra = "")
{
    // The conversion to QByteArray makes the first + a concatenation; two plain C strings could
    // not be added.
    return vevent("RECURRENCE-ID" + QByteArray(recurrenceID) + "\nDTSTART;TZID=Europe/Berlin:" + start
                  + "\nDTEND;TZID=Europe/Berlin:" + end + "\n" + extra);
}

// The window from 25 March up to 6 April holds twelve daily slots: four before the first range and
// eight from 29 March on. Each case therefore accounts for eight days, or for fewer where a
// cancelled range takes some away.
TEST_F(ICSSeriesExpansionTest, ThisAndFutureOverridesRetimeTheInstancesUpToTheNextOne)
{
    // Moves the 09:00 slot an hour and a half later and lengthens it from 60 to 90 minutes; later
    // instances must take over both the shift and the new length.
    const QByteArray fromDay5 =
        override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240329T090000", "20240329T103000", "20240329T120000");
    // Same slot and same times as the series, so that STATUS alone is what makes the range remove
    // instances.
    const QByteArray cancelledFromDay5 = override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240329T090000",
                                                  "20240329T090000", "20240329T100000", "STATUS:CANCELLED\n");
    // An hour earlier and half an hour long, measured from the series' own 09:00 slot and not from
    // the 10:30 of the range before it.
    const QByteArray fromDay10 =
        override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240403T090000", "20240403T080000", "20240403T083000");
    const QByteArray day7 = override(";TZID=Europe/Berlin:20240331T090000", "20240331T140000", "20240331T141500");
    const QByteArray day8 = override(";TZID=Europe/Berlin:20240401T090000", "20240401T150000", "20240401T160000");
    // One line per day from `first` on: the instance at `times`, shown by `event`, from that
    // day's 09:00 slot.
    const auto daily = [](QDate first, int days, const char* times, int event) {
        // Steps by calendar date instead of by 24 hours, so the lines stay at the same wall-clock
        // time past 31 March.
        QStringList lines;
        for (QDate day = first; day < first.addDays(days); day = day.addDays(1)) {
            const QString date = day.toString(u"yyyy-MM-dd"_s);
            lines.append(date + u' ' + QString::fromLatin1(times) + u" #"_s + QString::number(event) + u" from "_s
                         + date + u" 09:00"_s);
        }
        return lines;
    };
    const QDate day5(2024, 3, 29);
    const QStringList firstFourDays = daily(day5.addDays(-4), 4, "09:00-10:00", 0);

    // `fromDay5` holds only the expected lines from 29 March on; the four days before it are the
    // same in each case and are put in front at the comparison.
    struct Case {
        const char* name;
        QByteArray overrides;
        QStringList fromDay5;
    };
    // Event numbers follow the text, not the dates. With the 29 March range written first it is #1
    // and the 3 April range #2; written the other way round the numbers swap, while the days each
    // range covers stay the same.
    const Case cases[] = {
        {"one range: its own instance, then its time and length on every later day, also in summer time", fromDay5,
         daily(day5, 8, "10:30-12:00", 1)},
        {"a second range takes over from its own slot", fromDay5 + fromDay10,
         daily(day5, 5, "10:30-12:00", 1) + daily(day5.addDays(5), 3, "08:00-08:30", 2)},
        {"given in the other order, the ranges still follow their slots", fromDay10 + fromDay5,
         daily(day5, 5, "10:30-12:00", 2) + daily(day5.addDays(5), 3, "08:00-08:30", 1)},
        {"a plain override inside a range keeps its own times", fromDay5 + day7,
         daily(day5, 2, "10:30-12:00", 1) + daily(day5.addDays(2), 1, "14:00-14:15", 2)
             + daily(day5.addDays(3), 5, "10:30-12:00", 1)},
        {"a cancelled range removes the rest of the series, but not a plain override in it", cancelledFromDay5 + day8,
         daily(day5.addDays(3), 1, "15:00-16:00", 2)},
        {"a cancelled range ends at the next range's slot", cancelledFromDay5 + fromDay10,
         daily(day5.addDays(5), 3, "08:00-08:30", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the once-only set is cleared, not the log, so the check after the loop covers the
        // warnings of all cases together.
        ICSLogOnce::resetForTesting();
        EXPECT_EQ(expand(dailyAtNine + c.overrides, "2024-03-25 00:00", "2024-04-06 00:00"),
                  firstFourDays + c.fromDay5);
        EXPECT_FALSE(isTruncated);
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u'\n').toStdString();
}

// The override moves 26 March to 4 April, so 28 and 29 March land on 6 and 7 April, the two days
// of the window. The slots of 6 and 7 April themselves go to 15 and 16 April. Looking only at
// slots inside the window would give nothing.
TEST_F(ICSSeriesExpansionTest, ARangeMovesInstancesFromBeforeTheWindowIntoIt)
{
    // Nine days later on the wall clock, across the change to summer time; the window's own days
    // move out of it.
    const QByteArray nineDaysLater =
        override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240326T090000", "20240404T090000", "20240404T100000");
    EXPECT_EQ(expand(dailyAtNine + nineDaysLater, "2024-04-06 00:00", "2024-04-08 00:00"),
              (QStringList{u"2024-04-06 09:00-10:00 #1 from 2024-03-28 09:00"_s,
                           u"2024-04-07 09:00-10:00 #1 from 2024-03-29 09:00"_s}));
}

// Daily at 09:00 from Monday 4 March 2024, expanded over 4 to 7 March.
const QByteArray dailyFromMarch4 = vevent("DTSTART;TZID=Europe/Berlin:20240304T090000\n"
                                          "DTEND;TZID=Europe/Berlin:20240304T100000\n"
                                          "RRULE:FREQ=DAILY\n");

// The same start and length as the series above, with the recurrence left to the caller. `lines`
// are whole property lines, each ending in a newline.
QByteArray dailyFromMarch4With(const char* lines)
{
    return vevent("DTSTART;TZID=Europe/Berlin:20240304T090000\n"
                  "DTEND;TZID=Europe/Berlin:20240304T100000\n"
                  + QByteArray(lines));
}

// The line for an untouched instance of the master in March 2024: plainDay(4) gives "2024-03-04
// 09:00-10:00 #0 from 2024-03-04 09:00".
QString plainDay(int day)
{
    return QString::asprintf("2024-03-%02d 09:00-10:00 #0 from 2024-03-%02d 09:00", day, day);
}

// The window holds the slots of 4, 5, 6 and 7 March, so a missing plainDay() in an expected list
// means that its instance was replaced, moved out or removed.
TEST_F(ICSSeriesExpansionTest, OverridesReplaceRemoveOrAreDropped)
{
    struct Case {
        const char* name;
        QByteArray vevents;
        QStringList expected;
        bool warnsStray;
    };
    // An override counts only if its RECURRENCE-ID is an instance left after COUNT and EXDATE.
    // With COUNT=3 the series ends on 6 March, so one for 7 March is stray. A THISANDFUTURE
    // override of the excluded 6 March is dropped whole, and 7 March keeps its 09:00. In UTC,
    // 08:00 names the 09:00 slot, as Berlin is an hour ahead in early March.
    const Case cases[] = {
        {"an override replaces its instance",
         dailyFromMarch4 + override(";TZID=Europe/Berlin:20240305T090000", "20240305T110000", "20240305T113000"),
         {plainDay(4), u"2024-03-05 11:00-11:30 #1 from 2024-03-05 09:00"_s, plainDay(6), plainDay(7)},
         false},
        {"a RECURRENCE-ID in UTC names the same instance",
         dailyFromMarch4 + override(":20240305T080000Z", "20240305T110000", "20240305T113000"),
         {plainDay(4), u"2024-03-05 11:00-11:30 #1 from 2024-03-05 09:00"_s, plainDay(6), plainDay(7)},
         false},
        {"a cancelled override removes its instance",
         dailyFromMarch4
             + override(";TZID=Europe/Berlin:20240305T090000", "20240305T090000", "20240305T100000",
                        "STATUS:CANCELLED\n"),
         {plainDay(4), plainDay(6), plainDay(7)},
         false},
        {"of two overrides of one instance the later one wins",
         dailyFromMarch4 + override(";TZID=Europe/Berlin:20240305T090000", "20240305T110000", "20240305T113000")
             + override(";TZID=Europe/Berlin:20240305T090000", "20240305T120000", "20240305T123000"),
         {plainDay(4), u"2024-03-05 12:00-12:30 #2 from 2024-03-05 09:00"_s, plainDay(6), plainDay(7)},
         false},
        {"an override moved into the window from a later instance",
         dailyFromMarch4 + override(";TZID=Europe/Berlin:20240310T090000", "20240306T150000", "20240306T160000"),
         {plainDay(4), plainDay(5), plainDay(6), u"2024-03-06 15:00-16:00 #1 from 2024-03-10 09:00"_s, plainDay(7)},
         false},
        {"an override moved out of the window takes its instance with it",
         dailyFromMarch4 + override(";TZID=Europe/Berlin:20240305T090000", "20240312T090000", "20240312T100000"),
         {plainDay(4), plainDay(6), plainDay(7)},
         false},
        {"an override in the window whose RECURRENCE-ID is no instance",
         dailyFromMarch4 + override(";TZID=Europe/Berlin:20240305T093000", "20240305T130000", "20240305T140000"),
         {plainDay(4), plainDay(5), plainDay(6), plainDay(7)},
         true},
        {"the same outside the window is dropped silently",
         dailyFromMarch4 + override(";TZID=Europe/Berlin:20240320T093000", "20240320T130000", "20240320T140000"),
         {plainDay(4), plainDay(5), plainDay(6), plainDay(7)},
         false},
        {"an override of an excluded instance",
         dailyFromMarch4With("RRULE:FREQ=DAILY\nEXDATE;TZID=Europe/Berlin:20240305T090000\n")
             + override(";TZID=Europe/Berlin:20240305T090000", "20240305T130000", "20240305T140000"),
         {plainDay(4), plainDay(6), plainDay(7)},
         true},
        {"a THISANDFUTURE override whose RECURRENCE-ID is no instance",
         dailyFromMarch4
             + override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240305T093000", "20240305T070000",
                        "20240305T080000"),
         {plainDay(4), plainDay(5), plainDay(6), plainDay(7)},
         true},
        {"an override beyond the COUNT of its series",
         dailyFromMarch4With("RRULE:FREQ=DAILY;COUNT=3\n")
             + override(";TZID=Europe/Berlin:20240307T090000", "20240306T180000", "20240306T190000"),
         {plainDay(4), plainDay(5), plainDay(6)},
         true},
        {"a THISANDFUTURE override within the COUNT",
         dailyFromMarch4With("RRULE:FREQ=DAILY;COUNT=3\n")
             + override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240305T090000", "20240305T070000",
                        "20240305T073000"),
         {plainDay(4), u"2024-03-05 07:00-07:30 #1 from 2024-03-05 09:00"_s,
          u"2024-03-06 07:00-07:30 #1 from 2024-03-06 09:00"_s},
         false},
        {"a THISANDFUTURE override beyond the COUNT",
         dailyFromMarch4With("RRULE:FREQ=DAILY;COUNT=3\n")
             + override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240310T090000", "20240305T070000",
                        "20240305T073000"),
         {plainDay(4), plainDay(5), plainDay(6)},
         true},
        {"a THISANDFUTURE override of an excluded instance moves nothing",
         dailyFromMarch4With("RRULE:FREQ=DAILY;COUNT=6\nEXDATE;TZID=Europe/Berlin:20240306T090000\n")
             + override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240306T090000", "20240306T070000",
                        "20240306T073000"),
         {plainDay(4), plainDay(5), plainDay(7)},
         true},
        {"the same without COUNT",
         dailyFromMarch4With("RRULE:FREQ=DAILY\nEXDATE;TZID=Europe/Berlin:20240306T090000\n")
             + override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240306T090000", "20240306T070000",
                        "20240306T073000"),
         {plainDay(4), plainDay(5), plainDay(7)},
         true},
        {"a cancelled THISANDFUTURE override of an excluded instance removes nothing",
         dailyFromMarch4With("RRULE:FREQ=DAILY;COUNT=6\nEXDATE;TZID=Europe/Berlin:20240306T090000\n")
             + override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240306T090000", "20240306T090000", "20240306T100000",
                        "STATUS:CANCELLED\n"),
         {plainDay(4), plainDay(5), plainDay(7)},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expandAfresh(c.vevents, "2024-03-04 00:00", "2024-03-08 00:00"), c.expected);
        // Compares the complete log, so a stray override must be reported exactly once and the
        // other cases must log nothing. It has to follow the expansion, which fills the log.
        EXPECT_EQ(log.messages(), c.warnsStray ? QStringList{strayWarning} : QStringList());
    }
}

// Covers events whose instances come from DTSTART and RDATEs alone, either because there is no
// RRULE or because it cannot be used.
TEST_F(ICSSeriesExpansionTest, EventsWithoutAReadableRule)
{
    const QByteArray single = vevent("DTSTART;TZID=Europe/Berlin:20240305T090000\n"
                                     "DTEND;TZID=Europe/Berlin:20240305T100000\n");
    struct Case {
        const char* name;
        QByteArray vevents;
        QStringList expected;
        QStringList warnings;
    };
    // An unusable RRULE is dropped as a whole: FREQ=DAILY with BYHOUR=9,17 leaves only DTSTART on
    // 5 March. The override for 6 March is then kept without a stray warning, since nothing can
    // tell whether that day was an instance. An RDATE takes the length from DTSTART to DTEND, so
    // 11:00 on 7 March ends at 12:00.
    const Case cases[] = {
        {"a single event has no original start", single, {u"2024-03-05 09:00-10:00 #0"_s}, {}},
        {"an override of its DTSTART replaces it",
         single + override(";TZID=Europe/Berlin:20240305T090000", "20240305T140000", "20240305T150000"),
         {u"2024-03-05 14:00-15:00 #1 from 2024-03-05 09:00"_s},
         {}},
        {"an override moves it into the window",
         vevent("DTSTART;TZID=Europe/Berlin:20240301T090000\nDTEND;TZID=Europe/Berlin:20240301T100000\n")
             + override(";TZID=Europe/Berlin:20240301T090000", "20240305T140000", "20240305T150000"),
         {u"2024-03-05 14:00-15:00 #1 from 2024-03-01 09:00"_s},
         {}},
        {"an override of another time is stray",
         single + override(";TZID=Europe/Berlin:20240306T090000", "20240306T140000", "20240306T150000"),
         {u"2024-03-05 09:00-10:00 #0"_s},
         {strayWarning}},
        {"an EXDATE of its DTSTART removes it",
         vevent("DTSTART;TZID=Europe/Berlin:20240305T090000\nDTEND;TZID=Europe/Berlin:20240305T100000\n"
                "EXDATE;TZID=Europe/Berlin:20240305T090000\n"),
         {},
         {}},
        {"RDATEs make it recur",
         vevent("DTSTART;TZID=Europe/Berlin:20240305T090000\nDTEND;TZID=Europe/Berlin:20240305T100000\n"
                "RDATE;TZID=Europe/Berlin:20240306T090000\nRDATE;TZID=Europe/Berlin:20240307T110000\n"),
         {u"2024-03-05 09:00-10:00 #0 from 2024-03-05 09:00"_s, u"2024-03-06 09:00-10:00 #0 from 2024-03-06 09:00"_s,
          u"2024-03-07 11:00-12:00 #0 from 2024-03-07 11:00"_s},
         {}},
        {"a cancelled master gives nothing, whatever its overrides",
         dailyFromMarch4With("RRULE:FREQ=DAILY\nSTATUS:CANCELLED\n")
             + override(";TZID=Europe/Berlin:20240305T090000", "20240305T110000", "20240305T120000")
             + override(";TZID=Europe/Berlin:20240306T090000", "20240306T110000", "20240306T120000")
             + override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240307T090000", "20240307T110000",
                        "20240307T120000"),
         {},
         {}},
        {"an RRULE that does not read keeps DTSTART, RDATEs and overrides it cannot check",
         vevent("DTSTART;TZID=Europe/Berlin:20240305T090000\nDTEND;TZID=Europe/Berlin:20240305T100000\n"
                "RRULE:INTERVAL=2\nRDATE;TZID=Europe/Berlin:20240307T090000\n")
             + override(";TZID=Europe/Berlin:20240306T090000", "20240306T120000", "20240306T130000"),
         {u"2024-03-05 09:00-10:00 #0 from 2024-03-05 09:00"_s, u"2024-03-06 12:00-13:00 #1 from 2024-03-06 09:00"_s,
          u"2024-03-07 09:00-10:00 #0 from 2024-03-07 09:00"_s},
         {warning(": unsupported RRULE parts [FREQ]; showing only DTSTART, RDATEs and overrides")}},
        {"an RRULE with a part the series cannot follow",
         vevent("DTSTART;TZID=Europe/Berlin:20240305T090000\nDTEND;TZID=Europe/Berlin:20240305T100000\n"
                "RRULE:FREQ=DAILY;BYHOUR=9,17\n"),
         {u"2024-03-05 09:00-10:00 #0 from 2024-03-05 09:00"_s},
         {warning(": unsupported RRULE parts [BYHOUR]; showing only DTSTART, RDATEs and overrides")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expandAfresh(c.vevents, "2024-03-04 00:00", "2024-03-08 00:00"), c.expected);
        EXPECT_EQ(log.messages(), c.warnings);
    }
}

// In a series with times, an EXDATE or RECURRENCE-ID given as a bare date is matched by the local
// day of the instance; in a whole-day series the instant decides.
TEST_F(ICSSeriesExpansionTest, WholeDaysExcludeAndOverrideByLocalDay)
{
    // Tuesdays at 09:00 and one extra instance at 07:00 on the second Tuesday.
    const char* weekly = "RRULE:FREQ=WEEKLY\nRDATE;TZID=Europe/Berlin:20240312T070000\n";
    // Tuesdays from 5 March; the window ends before 20 March, so the weekly rule contributes the
    // 5th, 12th and 19th.
    const auto tuesdays = [](const char* lines) {
        return vevent("DTSTART;TZID=Europe/Berlin:20240305T090000\nDTEND;TZID=Europe/Berlin:20240305T100000\n"
                      + QByteArray(lines));
    };
    const QString march5 = u"2024-03-05 09:00-10:00 #0 from 2024-03-05 09:00"_s;
    // Comes from the RDATE and gives 12 March two instances, which is what tells "the whole day"
    // from "the first of the day".
    const QString march12Early = u"2024-03-12 07:00-08:00 #0 from 2024-03-12 07:00"_s;
    const QString march12 = u"2024-03-12 09:00-10:00 #0 from 2024-03-12 09:00"_s;
    const QString march19 = u"2024-03-19 09:00-10:00 #0 from 2024-03-19 09:00"_s;
    struct Case {
        const char* name;
        QByteArray vevents;
        QStringList expected;
        bool warnsStray;
    };
    // A bare RECURRENCE-ID takes one instance: on 12 March the 07:00 one, or the 09:00 one once
    // 07:00 is excluded. A bare EXDATE takes both. In the whole-day series the EXDATE for 6 March
    // removes the instance at midnight but leaves the RDATE at 12:00, and the EXDATE at 12:00 on 7
    // March removes nothing, because that instance starts at 00:00.
    const Case cases[] = {
        {"without whole days", tuesdays(weekly), {march5, march12Early, march12, march19}, false},
        {"a whole-day EXDATE removes every instance of that local day",
         tuesdays(QByteArray(weekly) + "EXDATE;VALUE=DATE:20240312\n"),
         {march5, march19},
         false},
        {"a whole-day RECURRENCE-ID replaces the first instance of that day",
         tuesdays(weekly) + override(";VALUE=DATE:20240312", "20240312T130000", "20240312T140000"),
         {march5, march12, u"2024-03-12 13:00-14:00 #1 from 2024-03-12 07:00"_s, march19},
         false},
        {"the first instance that is not excluded",
         tuesdays(QByteArray(weekly) + "EXDATE;TZID=Europe/Berlin:20240312T070000\n")
             + override(";VALUE=DATE:20240312", "20240312T130000", "20240312T140000"),
         {march5, u"2024-03-12 13:00-14:00 #1 from 2024-03-12 09:00"_s, march19},
         false},
        {"on a counted series",
         tuesdays("RRULE:FREQ=WEEKLY;COUNT=3\nRDATE;TZID=Europe/Berlin:20240312T070000\n")
             + override(";VALUE=DATE:20240319", "20240319T130000", "20240319T140000")
             + override(";VALUE=DATE:20240305", "20240305T130000", "20240305T140000"),
         {u"2024-03-05 13:00-14:00 #2 from 2024-03-05 09:00"_s, march12Early, march12,
          u"2024-03-19 13:00-14:00 #1 from 2024-03-19 09:00"_s},
         false},
        {"a whole-day RECURRENCE-ID of a day without instances is stray",
         tuesdays(weekly) + override(";VALUE=DATE:20240313", "20240313T130000", "20240313T140000"),
         {march5, march12Early, march12, march19},
         true},
        {"a whole-day series matches a whole-day EXDATE by its instant, not by day",
         vevent("DTSTART;VALUE=DATE:20240304\nDTEND;VALUE=DATE:20240305\nRRULE:FREQ=DAILY;COUNT=4\n"
                "RDATE;TZID=Europe/Berlin:20240306T120000\n"
                "EXDATE;VALUE=DATE:20240306\nEXDATE;TZID=Europe/Berlin:20240307T120000\n"),
         {u"2024-03-04 00:00-2024-03-05 00:00 #0 from 2024-03-04 00:00 all-day"_s,
          u"2024-03-05 00:00-2024-03-06 00:00 #0 from 2024-03-05 00:00 all-day"_s,
          u"2024-03-06 12:00-2024-03-07 12:00 #0 from 2024-03-06 12:00 all-day"_s,
          u"2024-03-07 00:00-2024-03-08 00:00 #0 from 2024-03-07 00:00 all-day"_s},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expandAfresh(c.vevents, "2024-03-04 00:00", "2024-03-20 00:00"), c.expected);
        EXPECT_EQ(log.messages(), c.warnsStray ? QStringList{strayWarning} : QStringList());
    }
}

// An instance with a length belongs to the window if any part of it lies inside; one without
// length belongs if its start does, the window's end excluded.
TEST_F(ICSSeriesExpansionTest, InstanceLengthsAndWindowBounds)
{
    struct Case {
        const char* name;
        QByteArray vevent;
        // Each case has its own window, as several are about an instance that touches one of the
        // bounds.
        const char* from;
        const char* to;
        QStringList expected;
    };
    // Nights that lose an hour separate the kinds of length. From 30 March 09:00, P1D ends at
    // 09:00 the next day but PT24H at 10:00. The whole-day event from 30 March to 1 April lasts
    // only 47 hours and must still end at midnight. A PERIOD brings its own length: 12:00 UTC plus
    // PT2H is 13:00 to 15:00 in Berlin.
    const Case cases[] = {
        {"a two-day whole-day event keeps two calendar days across the change to summer time",
         vevent("DTSTART;VALUE=DATE:20240330\nDTEND;VALUE=DATE:20240401\nRRULE:FREQ=WEEKLY;COUNT=2\n"),
         "2024-03-25 00:00",
         "2024-04-10 00:00",
         {u"2024-03-30 00:00-2024-04-01 00:00 #0 from 2024-03-30 00:00 all-day"_s,
          u"2024-04-06 00:00-2024-04-08 00:00 #0 from 2024-04-06 00:00 all-day"_s}},
        {"a DURATION in days follows the wall clock",
         vevent("DTSTART;TZID=Europe/Berlin:20240330T090000\nDURATION:P1D\nRRULE:FREQ=DAILY;COUNT=2\n"),
         "2024-03-30 00:00",
         "2024-04-02 00:00",
         {u"2024-03-30 09:00-2024-03-31 09:00 #0 from 2024-03-30 09:00"_s,
          u"2024-03-31 09:00-2024-04-01 09:00 #0 from 2024-03-31 09:00"_s}},
        {"a DURATION in hours is elapsed time",
         vevent("DTSTART;TZID=Europe/Berlin:20240330T090000\nDURATION:PT24H\nRRULE:FREQ=DAILY;COUNT=2\n"),
         "2024-03-30 00:00",
         "2024-04-02 00:00",
         {u"2024-03-30 09:00-2024-03-31 10:00 #0 from 2024-03-30 09:00"_s,
          u"2024-03-31 09:00-2024-04-01 09:00 #0 from 2024-03-31 09:00"_s}},
        {"an RDATE period with a duration lasts that long; the rule's instances keep DTSTART to DTEND",
         dailyFromMarch4With("RRULE:FREQ=DAILY;COUNT=2\nRDATE;VALUE=PERIOD:20240306T120000Z/PT2H\n"),
         "2024-03-04 00:00",
         "2024-03-08 00:00",
         {plainDay(4), plainDay(5), u"2024-03-06 13:00-15:00 #0 from 2024-03-06 13:00"_s}},
        {"an RDATE period with an end",
         dailyFromMarch4With("RDATE;VALUE=PERIOD:20240306T120000Z/20240306T123000Z\n"),
         "2024-03-04 00:00",
         "2024-03-08 00:00",
         {plainDay(4), u"2024-03-06 13:00-13:30 #0 from 2024-03-06 13:00"_s}},
        {"an RDATE period from long before the window that ends inside it",
         dailyFromMarch4With("RDATE;VALUE=PERIOD:20240225T080000Z/20240310T120000Z\n"),
         "2024-03-10 00:00",
         "2024-03-12 00:00",
         {u"2024-02-25 09:00-2024-03-10 13:00 #0 from 2024-02-25 09:00"_s}},
        {"instances without length: in at the window's start, out at its end",
         vevent("DTSTART;TZID=Europe/Berlin:20240304T090000\nDTEND;TZID=Europe/Berlin:20240304T090000\n"
                "RRULE:FREQ=DAILY\n"),
         "2024-03-05 09:00",
         "2024-03-07 09:00",
         {u"2024-03-05 09:00-09:00 #0 from 2024-03-05 09:00"_s, u"2024-03-06 09:00-09:00 #0 from 2024-03-06 09:00"_s}},
        {"an hour that ends at the window's start or starts at its end is out",
         dailyFromMarch4,
         "2024-03-05 10:00",
         "2024-03-07 09:00",
         {plainDay(6)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expand(c.vevent, c.from, c.to), c.expected);
    }
    // Neither the log nor the once-only set is cleared in the loop, so this one check stands for
    // all the cases.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u'\n').toStdString();
}

// There are about 118,000 days between March 1700 and March 2024, more than the 100,000 periods
// allowed, so the walk ends long before the window. COUNT forces the walk from DTSTART, and 30
// February never satisfies it.
TEST_F(ICSSeriesExpansionTest, ASeriesThatHitsThePeriodCapIsTruncatedAndWarnsOnce)
{
    // Counted from 1700, a rule that never matches walks its whole period cap before 2024.
    const QByteArray never = vevent("DTSTART;TZID=Europe/Berlin:17000304T090000\n"
                                    "DTEND;TZID=Europe/Berlin:17000304T100000\n"
                                    "RRULE:FREQ=DAILY;COUNT=5;BYMONTH=2;BYMONTHDAY=30\n");
    EXPECT_TRUE(expand(never, "2024-03-04 00:00", "2024-03-08 00:00").isEmpty());
    EXPECT_TRUE(isTruncated);
    // A second window over the same series hits the cap again. expand() is used and not
    // expandAfresh(), so the once-only set still knows the UID and the log must keep its single
    // line.
    EXPECT_TRUE(expand(never, "2024-04-04 00:00", "2024-04-08 00:00").isEmpty());
    EXPECT_EQ(log.messages(), QStringList{warning(": recurrence expansion stopped at 100000 periods")});
}

// With no time left the rule is not followed, but DTSTART, RDATEs and overrides still appear, and
// the cut is neither flagged nor logged.
TEST_F(ICSSeriesExpansionTest, AnExpiredDeadlineLeavesDatesAndOverridesWithoutAWord)
{
    deadline.expire();
    const QByteArray vevents =
        dailyFromMarch4With("RRULE:FREQ=DAILY\nRDATE;TZID=Europe/Berlin:20240306T120000\n")
        + override(";TZID=Europe/Berlin:20240305T090000", "20240305T110000", "20240305T113000")
        + override(";RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240306T090000", "20240306T080000", "20240306T083000");
    // The plain instance of 7 March is missing because only the rule would give it. The range
    // moves its 09:00 slot to 08:00 and cuts it to 30 minutes, and the RDATE at 12:00 on the same
    // day follows: an hour earlier and half an hour long, 11:00 to 11:30.
    EXPECT_EQ(expand(vevents, "2024-03-04 00:00", "2024-03-08 00:00"),
              (QStringList{plainDay(4), u"2024-03-05 11:00-11:30 #1 from 2024-03-05 09:00"_s,
                           u"2024-03-06 08:00-08:30 #2 from 2024-03-06 09:00"_s,
                           u"2024-03-06 11:00-11:30 #2 from 2024-03-06 12:00"_s}));
    // Unlike the period cap, an expired deadline does not count as truncation of this series.
    EXPECT_FALSE(isTruncated);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u'\n').toStdString();
}

TEST_F(ICSSeriesExpansionTest, TheOccurrenceCapStopsTheSeries)
{
    // Four slots and one moved override fall into the window, so a cap of two is reached on 5
    // March.
    cap = 2;
    const QByteArray vevents =
        dailyFromMarch4 + override(";TZID=Europe/Berlin:20240310T090000", "20240306T150000", "20240306T160000");
    // The override moved to 6 March is left out as well: once the cap is reached, overrides get no
    // extra room.
    EXPECT_EQ(expand(vevents, "2024-03-04 00:00", "2024-03-08 00:00"), (QStringList{plainDay(4), plainDay(5)}));
    EXPECT_TRUE(isFull);
    // The clock stands still, so the expansion itself must have expired the deadline on reaching
    // the cap. Whatever shares that deadline stops too.
    EXPECT_TRUE(deadline.isExpired());
}

TEST(ICSOccurrenceExpander, WarningTexts)
{
    ICSRecurrenceRule rule;
    rule.unsupportedParts = QStringList{u"BYHOUR"_s, u"BYMINUTE"_s};
    // The count can exceed the names kept in the list: 5 parts with 2 names reads "+3 more". When
    // both are 2 the suffix is left out.
    rule.unsupportedPartCount = 5;
    EXPECT_EQ(ICSOccurrenceExpander::unsupportedParts(rule), u"BYHOUR,BYMINUTE,+3 more");
    rule.unsupportedPartCount = 2;
    EXPECT_EQ(ICSOccurrenceExpander::unsupportedParts(rule), u"BYHOUR,BYMINUTE");
    // Without a rule the missing part is given as FREQ, the text the RRULE:INTERVAL=2 case expects
    // in its warning.
    EXPECT_EQ(ICSOccurrenceExpander::unsupportedParts(std::nullopt), u"FREQ");
    // Pins the written form of the UID, a short tag in place of the UID itself, which the other
    // tests take from the logging code without checking it.
    EXPECT_EQ(ICSOccurrenceExpander::cappedMessage(u"abc"),
              u"UID #ba7816bf: recurrence expansion stopped at 100000 periods");
}

} // namespace
} // namespace vantory
