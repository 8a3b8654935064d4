// Whole-feed expansion on the feed store's path: a feed body read into events (unfold, parse,
// event records) and then expanded over the store's horizon of 14 days back and 63 ahead with the
// store's cap of 20,000 occurrences. Three shapes: 50,000 single events in 20 MiB, 2,000 weekly
// series with 5% of their instances overridden (their eleven weeks reach the cap too), and daily
// series that run far into the cap.
//
// Each benchmark reports the feed's size, the occurrences it gave and whether the expansion was
// complete, and the process's peak resident memory so far ("peakMiB"). The peak is process-wide:
// for one feed's figure, run its benchmarks alone (--benchmark_filter=Singles).

#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneTable.h"
#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "SharedCore/Iso8601.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTimeZone>

#include <sys/resource.h>

#include <chrono>

namespace {

using namespace vantory;
using namespace std::chrono_literals;

const QTimeZone berlin("Europe/Berlin");
const Instant now = *Iso8601::parse(u"2024-06-01T12:00:00Z");
const DateInterval horizon{now.addSecs(-14 * 86400), now.addSecs(63 * 86400)};
// The budgets the feed store gives a parse and an expansion.
constexpr auto parseLimit = 3s;
constexpr auto expansionLimit = 2s;

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024; // kilobytes on Linux
}

// Wall-clock text of a UTC instant as a Berlin DTSTART would write it.
QByteArray berlinStamp(Instant instant)
{
    return instant.toDateTime(berlin).toString(u"yyyyMMdd'T'HHmmss").toLatin1();
}

QByteArray header()
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantory//Benchmark//EN\r\nX-WR-CALNAME:Benchmark\r\n";
}

void appendEvent(QByteArray& out, const QByteArray& uid, Instant start, const QByteArray& extra)
{
    out += "BEGIN:VEVENT\r\nUID:" + uid + "\r\n";
    out += "DTSTART;TZID=Europe/Berlin:" + berlinStamp(start) + "\r\n";
    out += "DTEND;TZID=Europe/Berlin:" + berlinStamp(start.addSecs(1800)) + "\r\n";
    out += "SUMMARY:Review " + uid + "\r\n";
    out += "LOCATION:https://example.zoom.us/j/" + QByteArray::number(qHash(uid) % 1000000000) + "\r\n";
    out += "ATTENDEE;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=Ana:mailto:ana@example.com\r\n";
    out += extra;
    out += "END:VEVENT\r\n";
}

// 50,000 single events spread over two years around now (about 5,300 in the horizon), each
// padded with a description to make 20 MiB in all.
QByteArray singlesFeed()
{
    constexpr int count = 50000;
    constexpr qint64 target = 20 << 20;
    QByteArray out = header();
    out.reserve(target + (1 << 20));
    const Instant first = now.addSecs(-365 * 86400);
    for (int i = 0; i < count; ++i) {
        const QByteArray uid = "single-" + QByteArray::number(i) + "@example.com";
        const Instant start = first.addSecs(qint64(i) * 730 * 86400 / count);
        QByteArray description = "DESCRIPTION:Agenda\\nNotes for the review of item " + QByteArray::number(i);
        // Pad so that the whole feed reaches its size with the events that are left.
        const qint64 perEvent = (target - out.size()) / (count - i) - 330;
        while (description.size() < perEvent)
            description += " and more";
        QByteArray folded;
        for (qsizetype at = 0; at < description.size(); at += 74)
            folded += (at ? " " : "") + description.mid(at, 74) + "\r\n";
        appendEvent(out, uid, start, folded);
    }
    return out + "END:VCALENDAR\r\n";
}

// 2,000 weekly series that began a year ago; one in twenty of their instances in the horizon
// moves an hour later through an override.
QByteArray weeklyFeed()
{
    QByteArray out = header();
    const Instant firstMonday = *Iso8601::parse(u"2023-06-05T07:00:00Z");
    for (int s = 0; s < 2000; ++s) {
        const QByteArray uid = "weekly-" + QByteArray::number(s) + "@example.com";
        const Instant start = firstMonday.addSecs(qint64(s % 5) * 86400 + (s % 9) * 1800);
        appendEvent(out, uid, start, "RRULE:FREQ=WEEKLY\r\n");
        // The weeks around the horizon; the series keep summer time throughout.
        for (int week = 48; week < 62; ++week) {
            const Instant instance = start.addSecs(qint64(week) * 7 * 86400);
            if (instance < horizon.start || instance >= horizon.end || (s + week) % 20 != 0)
                continue;
            appendEvent(out, uid, instance.addSecs(3600),
                        "RECURRENCE-ID;TZID=Europe/Berlin:" + berlinStamp(instance) + "\r\n");
        }
    }
    return out + "END:VCALENDAR\r\n";
}

// 400 daily series, about 30,800 instances in the horizon: the expansion stops at the cap.
QByteArray cappedFeed()
{
    QByteArray out = header();
    const Instant first = *Iso8601::parse(u"2024-01-01T06:00:00Z");
    for (int s = 0; s < 400; ++s) {
        const QByteArray uid = "daily-" + QByteArray::number(s) + "@example.com";
        appendEvent(out, uid, first.addSecs(qint64(s) * 120), "RRULE:FREQ=DAILY\r\n");
    }
    return out + "END:VCALENDAR\r\n";
}

QList<ICSEvent> readEvents(const QByteArray& body)
{
    ICSExpansionDeadline deadline(parseLimit, ICSClock::suspending());
    const ICSParseResult<QByteArray> text = ICSParser::text(body, &deadline);
    const ICSParseResult<ICSComponent> root = ICSParser::parse(text.value(), &deadline, true, true);
    ICSTimeZoneTable zones(root.value(), berlin, now);
    return ICSEvent::events(root.value(), zones, std::nullopt, MeetingURLExtractor::isOpenableJoinURL);
}

void parse(benchmark::State& state, const QByteArray& body)
{
    qsizetype events = 0;
    for (auto _ : state) {
        const QList<ICSEvent> read = readEvents(body);
        events = read.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["MiB"] = double(body.size()) / (1 << 20);
    state.counters["events"] = double(events);
    state.counters["peakMiB"] = peakMiB();
}

void expand(benchmark::State& state, const QByteArray& body, qsizetype cap = ICSOccurrenceExpander::maxOccurrences)
{
    const QList<ICSEvent> events = readEvents(body);
    ICSIndexedExpansion result;
    for (auto _ : state) {
        ICSExpansionDeadline deadline(expansionLimit, ICSClock::suspending());
        result = ICSOccurrenceExpander::expandIndexed(events, horizon, berlin, deadline, cap);
        benchmark::DoNotOptimize(result);
    }
    state.counters["events"] = double(events.size());
    state.counters["occurrences"] = double(result.occurrences.size());
    state.counters["complete"] = result.isComplete ? 1 : 0;
    state.counters["peakMiB"] = peakMiB();
}

const QByteArray& singles()
{
    static const QByteArray body = singlesFeed();
    return body;
}
const QByteArray& weekly()
{
    static const QByteArray body = weeklyFeed();
    return body;
}
const QByteArray& capped()
{
    static const QByteArray body = cappedFeed();
    return body;
}

void BM_ParseSingles(benchmark::State& state)
{
    parse(state, singles());
}
void BM_ExpandSingles(benchmark::State& state)
{
    expand(state, singles());
}
void BM_ParseWeeklyWithOverrides(benchmark::State& state)
{
    parse(state, weekly());
}
void BM_ExpandWeeklyWithOverrides(benchmark::State& state)
{
    expand(state, weekly());
}
// Eleven weeks of 2,000 series are 22,000 occurrences, beyond the store's cap: all of them, for
// comparison.
void BM_ExpandWeeklyWithOverridesBeyondTheCap(benchmark::State& state)
{
    expand(state, weekly(), 30000);
}
void BM_ParseCapped(benchmark::State& state)
{
    parse(state, capped());
}
void BM_ExpandCapped(benchmark::State& state)
{
    expand(state, capped());
}

} // namespace

BENCHMARK(BM_ParseSingles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandSingles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseWeeklyWithOverrides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandWeeklyWithOverrides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandWeeklyWithOverridesBeyondTheCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCapped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandCapped)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
