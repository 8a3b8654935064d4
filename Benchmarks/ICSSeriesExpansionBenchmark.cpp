// Series expansion: one master with its overrides over the feed store's horizon (14 days back,
// 63 ahead), the shapes that calendar exports produce: plain series, series split again and
// again by THISANDFUTURE edits, years of moved instances, and counted series with overrides.

#include "LauncherCore/CalendarLinks/Expansion/ICSExpansionContext.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneTable.h"
#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "SharedCore/Iso8601.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTimeZone>

#include <chrono>

namespace {

using namespace vantory;

const QTimeZone berlin("Europe/Berlin");
const DateInterval horizon{*Iso8601::parse(u"2024-05-20T00:00:00Z"), *Iso8601::parse(u"2024-08-05T00:00:00Z")};

QByteArray berlinTime(QDate date, const char* time)
{
    return "TZID=Europe/Berlin:" + date.toString(u"yyyyMMdd").toLatin1() + "T" + time;
}

QList<ICSEvent> eventsOf(const QByteArray& vevents)
{
    const ICSParseResult<ICSComponent> root = ICSParser::parse("BEGIN:VCALENDAR\n" + vevents + "END:VCALENDAR\n");
    ICSTimeZoneTable zones(*root, berlin, horizon.start);
    return ICSEvent::events(*root, zones, std::nullopt, MeetingURLExtractor::isOpenableJoinURL);
}

QByteArray master(const char* rule)
{
    return QByteArray("BEGIN:VEVENT\nUID:bench\nDTSTART;TZID=Europe/Berlin:20190107T090000\n"
                      "DTEND;TZID=Europe/Berlin:20190107T093000\nRRULE:")
           + rule + "\nEND:VEVENT\n";
}

// An override of the 09:00 instance on `day`, moved to `time` on `movedTo`.
QByteArray override(QDate day, QDate movedTo, const char* time, bool thisAndFuture)
{
    return "BEGIN:VEVENT\nUID:bench\nRECURRENCE-ID;" + QByteArray(thisAndFuture ? "RANGE=THISANDFUTURE;" : "")
           + berlinTime(day, "090000") + "\nDTSTART;" + berlinTime(movedTo, time) + "\nDTEND;"
           + berlinTime(movedTo, "120000") + "\nEND:VEVENT\n";
}

void expandAll(benchmark::State& state, const QList<ICSEvent>& events)
{
    QList<qsizetype> overrides;
    for (qsizetype i = 1; i < events.size(); ++i)
        overrides.append(i);
    for (auto _ : state) {
        ICSExpansionDeadline deadline(std::chrono::hours(1), ICSClock::suspending());
        ICSExpansionContext context(deadline, 20000);
        QList<ICSOccurrenceRef> output;
        ICSOccurrenceExpander::expandSeries(0, overrides, events, horizon, berlin, context, output);
        benchmark::DoNotOptimize(output);
    }
}

// A weekday stand-up since 2019 without overrides.
void weekdays(benchmark::State& state)
{
    expandAll(state, eventsOf(master("FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR")));
}
BENCHMARK(weekdays);

// A daily series edited "this and all following" every other week since 2019: each edit opens a
// range, and only the last ones reach the horizon.
void thisAndFutureEdits(benchmark::State& state)
{
    QByteArray text = master("FREQ=DAILY");
    const QDate first(2019, 1, 14);
    for (qint64 i = 0; i < state.range(0); ++i) {
        const QDate day = first.addDays(14 * i);
        text += override(day, day, i % 2 ? "100000" : "103000", true);
    }
    expandAll(state, eventsOf(text));
}
BENCHMARK(thisAndFutureEdits)->Arg(1)->Arg(10)->Arg(100);

// A weekday series with instances moved by a day all through the years: the ones outside the
// horizon are checked against the series with one walk.
void movedInstances(benchmark::State& state)
{
    QByteArray text = master("FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR");
    const QDate first(2019, 1, 8);
    for (qint64 i = 0; i < state.range(0); ++i) {
        const QDate day = first.addDays(7 * i);
        text += override(day, day.addDays(1), "140000", false);
    }
    expandAll(state, eventsOf(text));
}
BENCHMARK(movedInstances)->Arg(10)->Arg(250);

// A counted daily series reaching into the horizon, with moved instances and edits: every walk
// resumes from the checkpoints of the context's memo.
void countedWithOverrides(benchmark::State& state)
{
    QByteArray text = master("FREQ=DAILY;COUNT=2100");
    const QDate first(2019, 2, 1);
    for (int i = 0; i < 50; ++i) {
        const QDate day = first.addDays(37 * i);
        text += override(day, day, "110000", i % 10 == 9);
    }
    expandAll(state, eventsOf(text));
}
BENCHMARK(countedWithOverrides);

} // namespace

BENCHMARK_MAIN();
