#include "ICSExpansionFixtures.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QTimeZone>

#include <chrono>

namespace vantory {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

constexpr const char* absent = test::sharedICSFixturesAbsent;

const QTimeZone berlin("Europe/Berlin");
const QTimeZone london("Europe/London");
const QTimeZone utc = QTimeZone::utc();

std::optional<QList<ICSEvent>> eventsOf(const QString& name, const QTimeZone& zone)
{
    return test::sharedFixtureEvents(name, zone, Instant::fromSecsSinceEpoch(1'700'000'000));
}

// A feed's occurrences in the window through the whole-feed expansion, with a budget that no
// file comes near and the feed store's cap.
ICSIndexedExpansion expandFeed(const QList<ICSEvent>& events, const DateInterval& window, const QTimeZone& zone)
{
    ICSExpansionDeadline deadline(1h, ICSClock::suspending());
    return ICSOccurrenceExpander::expandIndexed(events, window, zone, deadline, ICSOccurrenceExpander::maxOccurrences);
}

Instant local(const char* text, const QTimeZone& zone)
{
    return test::wallInstant(text, zone);
}

// "2019-03-05 19:00-21:00 OK Lab (series)": the wall times in `zone` (the end's date only when it
// differs), the summary of the event shown, and where the instance stands in its series: nothing
// for an event that does not recur, "(series)" at its own slot, "(from …)" when moved.
QString describe(const ICSOccurrenceRef& ref, const QList<ICSEvent>& events, const QTimeZone& zone)
{
    QString text = test::wallSpan(ref, zone) + u' ' + events[ref.event].summary;
    if (ref.originalStart) {
        text += *ref.originalStart == ref.start ? u" (series)"_s
                                                : u" (from "_s + test::wallText(*ref.originalStart, zone) + u')';
    }
    return text;
}

struct Window {
    const char* from;
    const char* to;
};

struct FixtureCase {
    const char* file;
    QTimeZone zone;
    Window window;
    QStringList expected;
    // Only the occurrences of events with this summary, in a window of a large feed.
    const char* onlySummary = nullptr;
};

class ICSRealWorldSeries : public ::testing::Test {
protected:
    void SetUp() override { ICSLogOnce::resetForTesting(); }
    void TearDown() override { ICSLogOnce::resetForTesting(); }

    test::ScopedLogCapture log;
};

TEST_F(ICSRealWorldSeries, OccurrencesOfAWindowCheckedAgainstTheFile)
{
    if (test::sharedFixturePath(u"ics"_s).isEmpty())
        GTEST_SKIP() << absent;
    const FixtureCase cases[] = {
        // Two THISANDFUTURE overrides with a plain one between: the first moves later instances
        // three hours earlier (the RDATE of 14 September too) and gives them seven hours; the
        // second moves them a day and 2 h 22 min later.
        {"issue_75_range_parameter.ics",
         utc,
         {"2024-09-10 00:00", "2024-09-26 00:00"},
         {u"2024-09-11 12:00-14:00 ORIGINAL EVENT (series)"_s,
          u"2024-09-13 09:00-16:00 MODIFIED EVENT (from 2024-09-13 12:00)"_s,
          u"2024-09-14 06:00-13:00 MODIFIED EVENT (from 2024-09-14 09:00)"_s,
          u"2024-09-15 17:00-19:00 MODIFIED EVENT (from 2024-09-15 12:00)"_s,
          u"2024-09-17 09:00-16:00 MODIFIED EVENT (from 2024-09-17 12:00)"_s,
          u"2024-09-19 09:00-16:00 MODIFIED EVENT (from 2024-09-19 12:00)"_s,
          u"2024-09-22 14:22-16:13 EDITED EVENT (from 2024-09-21 12:00)"_s,
          u"2024-09-24 14:22-16:13 EDITED EVENT (from 2024-09-23 12:00)"_s}},
        // COUNT=3 with the middle instance cancelled.
        {"issue_18_cancel_status.ics",
         berlin,
         {"2020-01-27 00:00", "2020-02-01 00:00"},
         {u"2020-01-28 22:00-23:00 one is cancelled (series)"_s,
          u"2020-01-30 22:00-23:00 one is cancelled (series)"_s}},
        // An override at its own time; UNTIL in UTC equal to the last start.
        {"three_events_one_edited.ics",
         berlin,
         {"2019-03-17 00:00", "2019-03-22 00:00"},
         {u"2019-03-18 04:00-05:00 test7 (series)"_s, u"2019-03-19 04:00-05:00 test7 - edited (series)"_s,
          u"2019-03-20 04:00-05:00 test7 (series)"_s}},
        // The override comes before its master and moves the last Friday of December two weeks
        // earlier; the master lasts no time at all.
        {"issue_62_moved_event.ics",
         berlin,
         {"2021-12-01 00:00", "2022-02-01 00:00"},
         {u"2021-12-17 21:30-21:30 Karaoke (from 2021-12-31 21:30)"_s, u"2022-01-28 21:30-21:30 Karaoke (series)"_s}},
        // A RECURRENCE-ID in UTC names a Berlin instance; of the whole-day series, a DATE
        // RECURRENCE-ID matches, one at midnight UTC is two hours after Berlin's midnight and is
        // dropped, so the base instance shows.
        {"issue_36_recurrence_ID_format.ics",
         berlin,
         {"2020-09-13 00:00", "2020-09-23 00:00"},
         {u"2020-09-14 00:00-2020-09-15 00:00 Modified event 1 (series)"_s,
          u"2020-09-17 14:00-15:00 Modified event (series)"_s,
          u"2020-09-21 00:00-2020-09-22 00:00 Base event (series)"_s}},
        // Overrides that change the length, one of them into a whole day; and another series.
        {"recurring_events_changed_duration.ics",
         berlin,
         {"2019-03-06 00:00", "2019-03-21 00:00"},
         {u"2019-03-07 02:00-03:00 New Event (series)"_s, u"2019-03-08 01:00-03:00 New Event (from 2019-03-08 02:00)"_s,
          u"2019-03-09 03:00-03:30 New Event (from 2019-03-09 02:00)"_s,
          u"2019-03-10 00:00-2019-03-11 00:00 New Event (from 2019-03-10 02:00)"_s,
          u"2019-03-18 04:00-05:00 test7 (series)"_s, u"2019-03-19 04:00-05:00 test7 - edited (series)"_s,
          u"2019-03-20 04:00-05:00 test7 (series)"_s}},
        // COUNT=8 after midnight in Berlin; the EXDATE in UTC is the second instance, and summer
        // time begins on 31 March.
        {"each_week_but_one_deleted.ics",
         berlin,
         {"2019-03-01 00:00", "2019-05-01 00:00"},
         {u"2019-03-04 00:30-01:00 test6 (series)"_s, u"2019-03-18 00:30-01:00 test6 (series)"_s,
          u"2019-03-25 00:30-01:00 test6 (series)"_s, u"2019-04-01 00:30-01:00 test6 (series)"_s,
          u"2019-04-08 00:30-01:00 test6 (series)"_s, u"2019-04-15 00:30-01:00 test6 (series)"_s,
          u"2019-04-22 00:30-01:00 test6 (series)"_s}},
        // Two masters with one UID, each a series with its own EXDATE and RDATE.
        {"issue_148_exdate_and_rdate_updated.ics",
         berlin,
         {"2024-07-01 00:00", "2024-08-01 00:00"},
         {u"2024-07-01 00:00-2024-07-02 00:00 test123 (series)"_s,
          u"2024-07-01 00:00-2024-07-02 00:00 test123 - edited (series)"_s,
          u"2024-07-15 00:00-2024-07-16 00:00 test123 - edited (series)"_s,
          u"2024-07-17 00:00-2024-07-18 00:00 test123 (series)"_s,
          u"2024-07-29 00:00-2024-07-30 00:00 test123 (series)"_s,
          u"2024-07-30 00:00-2024-07-31 00:00 test123 - edited (series)"_s}},
        // Whole-day series in London with UNTIL at the last day's midnight, in UTC, and an
        // override whose RECURRENCE-ID is that midnight in a Windows zone name.
        {"issue_28_rrule_with_UTC_endinginZ.ics",
         london,
         {"2020-09-01 00:00", "2020-10-01 00:00"},
         {u"2020-09-04 00:00-2020-09-05 00:00 Refuse black bin (from 2020-09-03 00:00)"_s,
          u"2020-09-10 00:00-2020-09-11 00:00 Blue Recycle bin (series)"_s,
          u"2020-09-17 00:00-2020-09-18 00:00 Refuse black bin (series)"_s,
          u"2020-09-24 00:00-2020-09-25 00:00 Blue Recycle bin (series)"_s}},
        {"issue_223_thunderbird.ics",
         london,
         {"2025-04-21 00:00", "2025-04-30 00:00"},
         {u"2025-04-23 09:00-10:00 event (series)"_s, u"2025-04-24 11:00-12:00 event (from 2025-04-24 09:00)"_s,
          u"2025-04-25 09:00-10:00 event (series)"_s, u"2025-04-26 09:00-10:00 event (series)"_s,
          u"2025-04-27 09:00-10:00 event (series)"_s}},
        // Four overrides that move two instances each onto an unchanged one.
        {"same_event_recurring_at_same_time.ics",
         london,
         {"2024-09-22 00:00", "2024-09-30 00:00"},
         {u"2024-09-24 12:00-13:00 event (series)"_s, u"2024-09-24 12:00-13:00 event (from 2024-09-23 12:00)"_s,
          u"2024-09-24 12:00-13:00 event (from 2024-09-27 12:00)"_s, u"2024-09-26 12:00-13:00 event (series)"_s,
          u"2024-09-26 12:00-13:00 event (from 2024-09-25 12:00)"_s,
          u"2024-09-26 12:00-13:00 event (from 2024-09-28 12:00)"_s}},
        // A Google export of 64 events: one week of it, with EXDATEs on the Thursday and Friday
        // series and a counted weekly series with a Sunday week start.
        {"daylight_saving_time.ics",
         berlin,
         {"2019-03-04 00:00", "2019-03-11 00:00"},
         {u"2019-03-04 14:00-18:00 Open Health HACKademy - freie Termine (series)"_s,
          u"2019-03-05 14:00-18:00 Open Health HACKademy - freie Termine (series)"_s,
          u"2019-03-05 17:00-19:00 machBar Plenum (series)"_s, u"2019-03-05 19:00-21:00 OK Lab (series)"_s,
          u"2019-03-06 14:00-18:00 Open Health HACKademy - freie Termine (series)"_s,
          u"2019-03-06 19:00-21:00 Chaostreff - CCCP (series)"_s,
          u"2019-03-07 15:00-17:00 #TEC - für Jugendliche (series)"_s, u"2019-03-07 18:00-20:00 OpenLab (series)"_s,
          u"2019-03-09 09:30-2019-03-10 17:00 Open Health HACKademy"_s}},
        // Its repair cafés over five months: monthly on the third Saturday with three instances
        // moved, monthly on the second Saturday, and a COUNT=1 series; both monthly series end
        // with an UNTIL just before their March instance.
        {"daylight_saving_time.ics",
         berlin,
         {"2018-11-01 00:00", "2019-04-01 00:00"},
         {u"2018-11-17 11:00-15:00 mB-onTour: repairCafé (series)"_s,
          u"2018-12-08 11:00-15:00 mB-onTour: repairCafé (from 2018-12-15 11:00)"_s,
          u"2019-01-12 11:00-15:00 mB-onTour: repairCafé (series)"_s,
          u"2019-01-27 11:00-15:00 mB-onTour: repairCafé (from 2019-01-19 11:00)"_s,
          u"2019-02-09 11:00-15:00 mB-onTour: repairCafé (series)"_s,
          u"2019-02-24 11:00-15:00 mB-onTour: repairCafé (from 2019-02-16 11:00)"_s,
          u"2019-03-23 11:00-15:00 mB-onTour: repairCafé (series)"_s},
         "mB-onTour: repairCafé"},
        // "RRULE:" without a value: each holiday keeps its one day, which ends as it starts.
        {"Germany_Holidays.ics",
         berlin,
         {"2019-04-15 00:00", "2019-04-29 00:00"},
         {u"2019-04-19 00:00-00:00 Good Friday (series)"_s, u"2019-04-21 00:00-00:00 Easter Sunday (series)"_s,
          u"2019-04-22 00:00-00:00 Easter Monday (series)"_s}},
        // Monthly on the first Saturday, and two single events the same weekend.
        {"fablab_cottbus.ics",
         berlin,
         {"2018-09-01 00:00", "2018-10-01 00:00"},
         {u"2018-09-01 14:00-17:00 Repair Café (series)"_s,
          u"2018-09-01 18:00-20:00 Achtung, verschoben: Repair Café"_s, u"2018-09-02 14:00-17:00 Repair Café"_s}},
        // Whole days every day, across the change to summer time.
        {"one_day_event_repeat_every_day.ics",
         berlin,
         {"2019-03-30 00:00", "2019-04-02 00:00"},
         {u"2019-03-30 00:00-2019-03-31 00:00 test3 (series)"_s, u"2019-03-31 00:00-2019-04-01 00:00 test3 (series)"_s,
          u"2019-04-01 00:00-2019-04-02 00:00 test3 (series)"_s}},
        // A whole-day start with an end in UTC.
        {"issue_201_mixed_datetime_and_date.ics",
         berlin,
         {"2023-08-16 00:00", "2023-08-18 00:00"},
         {u"2023-07-24 00:00-2023-08-17 02:00 Congés"_s}},
        // No length: in at the window's start, out at its end.
        {"zero_size_event.ics",
         berlin,
         {"2019-03-04 08:00", "2019-03-05 00:00"},
         {u"2019-03-04 08:00-08:00 zero size event"_s}},
        {"zero_size_event.ics", berlin, {"2019-03-04 00:00", "2019-03-04 08:00"}, {}},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<QList<ICSEvent>> events = eventsOf(QString::fromLatin1(c.file), c.zone);
        ASSERT_TRUE(events);
        const DateInterval window{local(c.window.from, c.zone), local(c.window.to, c.zone)};
        const ICSIndexedExpansion expansion = expandFeed(*events, window, c.zone);
        QStringList described;
        for (const ICSOccurrenceRef& ref : expansion.occurrences) {
            if (!c.onlySummary || (*events)[ref.event].summary == QString::fromUtf8(c.onlySummary))
                described.append(describe(ref, *events, c.zone));
        }
        EXPECT_EQ(described, c.expected);
        EXPECT_TRUE(expansion.isComplete);
    }
}

TEST_F(ICSRealWorldSeries, WarningsNameTheDroppedOverridesAndTheUnreadableRules)
{
    if (test::sharedFixturePath(u"ics"_s).isEmpty())
        GTEST_SKIP() << absent;
    // One stray-override line for the UID whose override names no instance.
    struct Case {
        const char* file;
        QTimeZone zone;
        QString uid;
    };
    const Case cases[] = {
        {"issue_36_recurrence_ID_format.ics", berlin, u"series 2"_s},
        // The bins in Berlin: the London midnights of the RECURRENCE-IDs are no instances there.
        {"issue_28_rrule_with_UTC_endinginZ.ics", berlin,
         u"040000008200E00074C5B7101A82E00800000000017E1BADC42ED601000000000000000"
         u"010000000FBF1FBAE2E9FBC4D81F16854E2F4D51B"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ICSLogOnce::resetForTesting();
        const std::optional<QList<ICSEvent>> events = eventsOf(QString::fromLatin1(c.file), c.zone);
        ASSERT_TRUE(events);
        log.sink().clear();
        expandFeed(*events, {local("2020-01-01 00:00", c.zone), local("2021-01-01 00:00", c.zone)}, c.zone);
        EXPECT_EQ(log.messages(), QStringList{ICSLogOnce::uidWarning(
                                      c.uid, u": ignoring override whose RECURRENCE-ID is not in the series")});
    }

    // One "unsupported" line for each of the 34 holidays, however often the feed is expanded.
    const std::optional<QList<ICSEvent>> holidays = eventsOf(u"Germany_Holidays.ics"_s, berlin);
    ASSERT_TRUE(holidays);
    ICSLogOnce::resetForTesting();
    log.sink().clear();
    for (int pass = 0; pass < 2; ++pass)
        expandFeed(*holidays, {local("2019-01-01 00:00", berlin), local("2021-01-01 00:00", berlin)}, berlin);
    const QStringList messages = log.messages();
    ASSERT_EQ(messages.size(), 34);
    EXPECT_EQ(messages.first(), ICSLogOnce::uidWarning(u"5e3a8f312427a1580896049@calendarlabs.com",
                                                       u": unsupported RRULE parts [FREQ]; showing only "
                                                       u"DTSTART, RDATEs and overrides"));
}

TEST_F(ICSRealWorldSeries, EveryFileExpandsWithoutAFloodOfWarnings)
{
    const QString folder = test::sharedFixturePath(u"ics"_s);
    if (folder.isEmpty())
        GTEST_SKIP() << absent;
    const QStringList files = QDir(folder).entryList({u"*.ics"_s}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 10);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        ICSLogOnce::resetForTesting();
        const std::optional<QList<ICSEvent>> events = eventsOf(file, berlin);
        ASSERT_TRUE(events);
        log.sink().clear();
        const ICSIndexedExpansion expansion =
            expandFeed(*events, {local("2015-01-01 00:00", berlin), local("2027-01-01 00:00", berlin)}, berlin);
        EXPECT_TRUE(expansion.isComplete);
        // At most one line per event, none repeated.
        const QStringList messages = log.messages();
        EXPECT_LE(messages.size(), events->size());
        EXPECT_EQ(QSet<QString>(messages.cbegin(), messages.cend()).size(), messages.size());
        for (const ICSOccurrenceRef& ref : expansion.occurrences)
            EXPECT_LE(ref.start, ref.end);
    }
}

} // namespace
} // namespace vantory
