// Throughput of the iCalendar reader on the feed path (unfold the bytes, then build the tree),
// reported in bytes per second.

#include "ICSFeedFolding.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace {

using namespace vantory;
using bench::appendFolded;

// About 20 MiB: 50,000 events with zoned times, an attendee with quoted parameters, a rule, and a
// folded description holding a join link and a few escapes and accented letters.
QByteArray generatedFeed()
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantory//Benchmark//EN\r\n"
                     "X-WR-CALNAME:Benchmark\r\nX-APPLE-CALENDAR-COLOR:#1BADF8\r\n";
    out.reserve(21 << 20);
    const QByteArray description =
        "DESCRIPTION:Join: https://meet.example.com/abc-defg-hij\\nPIN 4242#\\nAgenda: r\xC3\xA9sum"
        "\xC3\xA9 of last week\\; risks\\, next steps.";
    for (int i = 0; i < 50000; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "BEGIN:VEVENT\r\n";
        out += "UID:event-" + n + "@example.com\r\n";
        out += "DTSTART;TZID=Europe/Berlin:20240304T093000\r\n";
        out += "DTEND;TZID=Europe/Berlin:20240304T100000\r\n";
        out += "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=20\r\n";
        out += "SUMMARY:Planning " + n + "\r\n";
        appendFolded(out, "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=\"Roe, "
                          "Richard\":mailto:richard@example.com");
        appendFolded(out, description);
        out += "END:VEVENT\r\n";
    }
    out += "END:VCALENDAR\r\n";
    return out;
}

// A real export's events, repeated to the same size.
QByteArray realWorldShapedFeed()
{
    QFile file(
        QDir(QStringLiteral(VANTORY_SHARED_FIXTURES_DIR)).filePath(QStringLiteral("ics/daylight_saving_time.ics")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray body = file.readAll();
    const qsizetype first = body.indexOf("BEGIN:VEVENT");
    const qsizetype last = body.lastIndexOf("END:VCALENDAR");
    if (first < 0 || last < first)
        return {};
    const QByteArray events = body.mid(first, last - first);
    QByteArray out = body.left(first);
    out.reserve(21 << 20);
    while (out.size() < (20 << 20))
        out += events;
    return out + "END:VCALENDAR\r\n";
}

void parseFeed(benchmark::State& state, const QByteArray& body)
{
    if (body.isEmpty()) {
        state.SkipWithError("the shared real-world iCalendar files are not beside the repository");
        return;
    }
    // One untimed pass first: the first parse of a process also pays for growing the heap.
    benchmark::DoNotOptimize(ICSParser::parse(ICSParser::text(body).value(), nullptr, true, true));
    for (auto _ : state) {
        const ICSParseResult<QByteArray> text = ICSParser::text(body);
        ICSParseResult<ICSComponent> root = ICSParser::parse(text.value(), nullptr, true, true);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["MiB"] = double(body.size()) / (1 << 20);
}

void BM_ParseGeneratedFeed(benchmark::State& state)
{
    static const QByteArray body = generatedFeed();
    parseFeed(state, body);
}

void BM_ParseRealWorldShapedFeed(benchmark::State& state)
{
    static const QByteArray body = realWorldShapedFeed();
    parseFeed(state, body);
}

void BM_UnfoldGeneratedFeed(benchmark::State& state)
{
    static const QByteArray body = generatedFeed();
    for (auto _ : state)
        benchmark::DoNotOptimize(ICSParser::text(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}

} // namespace

BENCHMARK(BM_ParseGeneratedFeed)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ParseRealWorldShapedFeed)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_UnfoldGeneratedFeed)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
