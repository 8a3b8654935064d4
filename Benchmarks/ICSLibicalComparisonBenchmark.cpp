// Our iCalendar engine side by side with libical (a general iCalendar library, used here only as a
// yardstick), reading the same feeds:
//  - parse: the feed body to what the engine reads events from (ours: the feed store's reading of
//    a body into event records, zone table included; libical: its component tree);
//  - expansion: the occurrences of every event in the feed store's horizon (14 days back, 63
//    ahead; ours with the store's cap, libical's icalcomponent_foreach_recurrence per VEVENT);
//  - peak memory of a whole read (text, tree, events, expansion), measured in a child process
//    per engine and feed as the growth of its peak resident set over its start, after a small
//    warm-up read, against the size of the feed.
// Feeds: 50,000 single events (20 MiB), 7,600 rich events with attendees and long descriptions
// (20 MiB), 2,000 weekly series with 10,000 overrides (6 MiB), and the largest real export in the
// shared fixtures (or the file VANTORY_REAL_EXPORT names), skipped with a message when absent.
//
// By default each benchmark runs 11 times, the engines' runs interleaved at random, and the
// medians are compared at the end: "libical ÷ ours" above 1 means ours is faster. Pin it for
// steadier figures (taskset -c 2). `--peak-only` measures only the memory, `--no-peak` only the
// times.

#include "ICSFeedFolding.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedBody.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "SharedCore/Iso8601.h"

#include <benchmark/benchmark.h>
#include <libical/ical.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimeZone>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantory;
using bench::appendFolded;
using namespace std::chrono_literals;

const QTimeZone berlin("Europe/Berlin");
const Instant now = *Iso8601::parse(u"2024-06-01T12:00:00Z");
const DateInterval horizon{now.addSecs(-14 * 86400), now.addSecs(63 * 86400)};
constexpr auto parseLimit = 3s;
constexpr auto expansionLimit = 2s;

// ---- Feeds ----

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
    out += "DTSTAMP:20240520T101500Z\r\n";
    out += "DTSTART;TZID=Europe/Berlin:" + berlinStamp(start) + "\r\n";
    out += "DTEND;TZID=Europe/Berlin:" + berlinStamp(start.addSecs(1800)) + "\r\n";
    out += "SUMMARY:Review " + uid + "\r\n";
    out += "LOCATION:https://example.zoom.us/j/" + QByteArray::number(qHash(uid) % 1000000000) + "\r\n";
    out += extra;
    out += "END:VEVENT\r\n";
}

QByteArray padded(QByteArray line, qsizetype size)
{
    static const QByteArray words =
        " and the notes of the last meeting, with r\xC3\xA9sum\xC3\xA9s\\, risks\\; next steps\\n";
    while (line.size() < size)
        line += words;
    return line;
}

// 50,000 single events over two years around now, each padded with a description to 20 MiB.
QByteArray singlesFeed()
{
    constexpr int count = 50000;
    constexpr qint64 target = 20 << 20;
    QByteArray out = header();
    out.reserve(target + (1 << 20));
    const Instant first = now.addSecs(-365 * 86400);
    for (int i = 0; i < count; ++i) {
        const QByteArray uid = "single-" + QByteArray::number(i) + "@example.com";
        const qint64 perEvent = (target - out.size()) / (count - i) - 330;
        QByteArray event;
        appendFolded(event, padded("DESCRIPTION:Agenda\\nNotes for item " + QByteArray::number(i), perEvent));
        event += "ATTENDEE;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=Ana:mailto:ana@example.com\r\n";
        appendEvent(out, uid, first.addSecs(qint64(i) * 730 * 86400 / count), event);
    }
    return out + "END:VCALENDAR\r\n";
}

// 7,600 events with an organizer, 12 attendees and a long description each: 20 MiB.
QByteArray richFeed()
{
    constexpr int count = 7600;
    constexpr qint64 target = 20 << 20;
    QByteArray out = header();
    out.reserve(target + (1 << 20));
    const Instant first = now.addSecs(-120 * 86400);
    for (int i = 0; i < count; ++i) {
        const QByteArray uid = "rich-" + QByteArray::number(i) + "@example.com";
        QByteArray event;
        appendFolded(event, "ORGANIZER;CN=\"Roe, Richard\":mailto:richard@example.com");
        for (int a = 0; a < 12; ++a) {
            const QByteArray name = "person" + QByteArray::number((i * 7 + a) % 400);
            appendFolded(event, "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT="
                                    + QByteArray(a % 3 ? "ACCEPTED" : "NEEDS-ACTION") + ";RSVP=TRUE;CN=\"" + name
                                    + ", Team\";X-NUM-GUESTS=0:mailto:" + name + "@example.com");
        }
        const qint64 perEvent = (target - out.size()) / (count - i) - event.size() - 330;
        appendFolded(event,
                     padded("DESCRIPTION:Join: https://meet.example.com/abc-defg-hij\\nPIN 4242#\\nAgenda:", perEvent));
        appendEvent(out, uid, first.addSecs(qint64(i) * 240 * 86400 / count), event);
    }
    return out + "END:VCALENDAR\r\n";
}

// 2,000 weekly series begun a year ago, five of whose instances (in and around the horizon) are
// moved an hour later by an override each: 12,000 events, about 6 MiB.
QByteArray weeklyFeed()
{
    QByteArray out = header();
    const Instant firstMonday = *Iso8601::parse(u"2023-06-05T07:00:00Z");
    const QByteArray description = padded("DESCRIPTION:Weekly notes", 160) + "\r\n";
    for (int s = 0; s < 2000; ++s) {
        const QByteArray uid = "weekly-" + QByteArray::number(s) + "@example.com";
        const Instant start = firstMonday.addSecs(qint64(s % 5) * 86400 + (s % 9) * 1800);
        appendEvent(out, uid, start, "RRULE:FREQ=WEEKLY\r\n" + description);
        for (int week = 50; week < 60; week += 2) {
            const Instant instance = start.addSecs(qint64(week) * 7 * 86400);
            appendEvent(out, uid, instance.addSecs(3600),
                        "RECURRENCE-ID;TZID=Europe/Berlin:" + berlinStamp(instance) + "\r\n" + description);
        }
    }
    return out + "END:VCALENDAR\r\n";
}

// VANTORY_REAL_EXPORT, else the largest iCalendar file of the shared fixtures.
QString realExportPath()
{
    if (const QByteArray named = qgetenv("VANTORY_REAL_EXPORT"); !named.isEmpty())
        return QString::fromLocal8Bit(named);
    QString best;
    qint64 bestSize = -1;
    QDirIterator it(QStringLiteral(VANTORY_SHARED_FIXTURES_DIR), {QStringLiteral("*.ics")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().size() > bestSize) {
            bestSize = it.fileInfo().size();
            best = it.filePath();
        }
    }
    return best;
}

QByteArray realFeed()
{
    QFile file(realExportPath());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

struct Feed {
    const char* name;
    QByteArray (*make)();
};
const Feed feeds[] = {{"singles", singlesFeed}, {"rich", richFeed}, {"weekly", weeklyFeed}, {"real", realFeed}};

const QByteArray& body(int feed)
{
    static std::map<int, QByteArray> made;
    auto found = made.find(feed);
    if (found == made.end())
        found = made.emplace(feed, feeds[feed].make()).first;
    return found->second;
}

// ---- The engines ----

QList<ICSEvent> readOurs(const QByteArray& body)
{
    FeedBody::ParseOutcome outcome =
        FeedBody::timedParseBody(body, parseLimit, berlin, now, std::nullopt, ICSClock::suspending());
    if (!outcome.result) {
        std::fprintf(stderr, "our reader failed%s\n", outcome.timedOut ? ": past the parse time limit" : "");
        std::exit(1);
    }
    return std::move(outcome.result.value().events);
}

qsizetype expandOurs(const QList<ICSEvent>& events)
{
    ICSExpansionDeadline deadline(expansionLimit, ICSClock::suspending());
    const ICSIndexedExpansion result =
        ICSOccurrenceExpander::expandIndexed(events, horizon, berlin, deadline, ICSOccurrenceExpander::maxOccurrences);
    return result.occurrences.size();
}

struct LibicalTree {
    icalcomponent* root = nullptr;
    ~LibicalTree() { icalcomponent_free(root); }
};

std::unique_ptr<LibicalTree> readLibical(const QByteArray& body)
{
    auto tree = std::make_unique<LibicalTree>();
    tree->root = icalparser_parse_string(body.constData());
    return tree;
}

qsizetype expandLibical(const LibicalTree& tree)
{
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    const icaltimetype from = icaltime_from_timet_with_zone(horizon.start.msecsSinceEpoch() / 1000, 0, utc);
    const icaltimetype to = icaltime_from_timet_with_zone(horizon.end.msecsSinceEpoch() / 1000, 0, utc);
    qsizetype count = 0;
    for (icalcomponent* event = icalcomponent_get_first_component(tree.root, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(tree.root, ICAL_VEVENT_COMPONENT)) {
        icalcomponent_foreach_recurrence(
            event, from, to, [](icalcomponent*, icaltime_span*, void* data) { ++*static_cast<qsizetype*>(data); },
            &count);
    }
    return count;
}

// ---- Benchmarks ----

bool skipMissing(benchmark::State& state, int feed)
{
    if (!body(feed).isEmpty())
        return false;
    state.SkipWithError(
        ("no real export: put one in " VANTORY_SHARED_FIXTURES_DIR " or name it in VANTORY_REAL_EXPORT"));
    return true;
}

void feedCounters(benchmark::State& state, int feed)
{
    state.counters["MiB"] = double(body(feed).size()) / (1 << 20);
}

void BM_OursParse(benchmark::State& state)
{
    const int feed = int(state.range(0));
    if (skipMissing(state, feed))
        return;
    qsizetype events = 0;
    for (auto _ : state) {
        const QList<ICSEvent> read = readOurs(body(feed));
        events = read.size();
        benchmark::DoNotOptimize(read);
    }
    feedCounters(state, feed);
    state.counters["events"] = double(events);
}

void BM_LibicalParse(benchmark::State& state)
{
    const int feed = int(state.range(0));
    if (skipMissing(state, feed))
        return;
    for (auto _ : state) {
        const auto tree = readLibical(body(feed));
        benchmark::DoNotOptimize(tree->root);
    }
    feedCounters(state, feed);
}

void BM_OursExpansion(benchmark::State& state)
{
    const int feed = int(state.range(0));
    if (skipMissing(state, feed))
        return;
    static std::map<int, QList<ICSEvent>> read;
    if (!read.count(feed))
        read.emplace(feed, readOurs(body(feed)));
    qsizetype occurrences = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(occurrences = expandOurs(read.at(feed)));
    state.counters["occurrences"] = double(occurrences);
}

void BM_LibicalExpansion(benchmark::State& state)
{
    const int feed = int(state.range(0));
    if (skipMissing(state, feed))
        return;
    static std::map<int, std::unique_ptr<LibicalTree>> read;
    if (!read.count(feed))
        read.emplace(feed, readLibical(body(feed)));
    qsizetype occurrences = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(occurrences = expandLibical(*read.at(feed)));
    state.counters["occurrences"] = double(occurrences);
}

void feedArguments(benchmark::internal::Benchmark* b)
{
    for (int feed = 0; feed < int(std::size(feeds)); ++feed)
        b->Arg(feed);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_OursParse)->Apply(feedArguments);
BENCHMARK(BM_LibicalParse)->Apply(feedArguments);
BENCHMARK(BM_OursExpansion)->Apply(feedArguments);
BENCHMARK(BM_LibicalExpansion)->Apply(feedArguments);

// ---- Ratios of the medians ----

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            // With repetitions only the median counts; a single run counts as it is.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1)
                continue;
            times_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-10s %-10s %12s %12s %16s\n", "feed", "phase", "ours ms", "libical ms", "libical ÷ ours");
        for (int feed = 0; feed < int(std::size(feeds)); ++feed) {
            for (const char* phase : {"Parse", "Expansion"}) {
                const std::string arg = std::to_string(feed);
                const auto ours = times_.find(std::string("BM_Ours") + phase + "/" + arg);
                const auto theirs = times_.find(std::string("BM_Libical") + phase + "/" + arg);
                if (ours == times_.end() || theirs == times_.end())
                    continue;
                std::printf("%-10s %-10s %12.2f %12.2f %15.2fx\n", feeds[feed].name, phase, ours->second,
                            theirs->second, theirs->second / ours->second);
            }
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> times_;
};

// ---- Peak memory ----

long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0)
            return std::stol(line.substr(length + 1));
    }
    return -1;
}

// The growth of the peak resident set of a child that reads the whole feed with one engine and
// keeps everything alive until the end, in KiB; -1 when it could not be measured.
long peakGrowthKiB(int feed, bool ours)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipe[0]);
        // A first small read pages in each engine's code and zone data: a one-time cost of the
        // process, not of the feed, so it stays out of the figure.
        QByteArray sample = header();
        appendEvent(sample, "warm-up@example.com", now,
                    "ATTENDEE;PARTSTAT=ACCEPTED;CN=Ana:mailto:ana@example.com\r\nRRULE:FREQ=WEEKLY\r\n");
        sample += "END:VCALENDAR\r\n";
        if (ours)
            benchmark::DoNotOptimize(expandOurs(readOurs(sample)));
        else
            benchmark::DoNotOptimize(expandLibical(*readLibical(sample)));
        // Writing 5 resets the peak (VmHWM) to the resident set now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long start = statusKiB("VmRSS:");
        if (ours) {
            const QList<ICSEvent> events = readOurs(body(feed));
            benchmark::DoNotOptimize(expandOurs(events));
        } else {
            const auto tree = readLibical(body(feed));
            benchmark::DoNotOptimize(expandLibical(*tree));
        }
        const long growth = statusKiB("VmHWM:") - start;
        [[maybe_unused]] const auto written = ::write(pipe[1], &growth, sizeof growth);
        ::_exit(0);
    }
    ::close(pipe[1]);
    long growth = -1;
    if (::read(pipe[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return growth;
}

void reportPeaks()
{
    std::printf("\nPeak memory of a whole read (growth of the peak resident set, median of 3 children)\n");
    std::printf("%-10s %10s %12s %12s %14s %14s\n", "feed", "feed MiB", "ours MiB", "libical MiB", "ours / feed",
                "libical / feed");
    for (int feed = 0; feed < int(std::size(feeds)); ++feed) {
        const QByteArray& feedBody = body(feed);
        if (feedBody.isEmpty()) {
            std::printf("%-10s skipped: no real export in %s (or VANTORY_REAL_EXPORT)\n", feeds[feed].name,
                        VANTORY_SHARED_FIXTURES_DIR);
            continue;
        }
        double peaks[2];
        for (const bool ours : {true, false}) {
            std::vector<long> runs;
            for (int i = 0; i < 3; ++i)
                runs.push_back(peakGrowthKiB(feed, ours));
            std::sort(runs.begin(), runs.end());
            peaks[ours ? 0 : 1] = double(runs[1]) / 1024;
        }
        const double size = double(feedBody.size()) / (1 << 20);
        std::printf("%-10s %10.2f %12.1f %12.1f %13.1fx %13.1fx\n", feeds[feed].name, size, peaks[0], peaks[1],
                    peaks[0] / size, peaks[1] / size);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    bool peakOnly = false;
    bool noPeak = false;
    bool repetitionsGiven = false;
    for (auto it = args.begin() + 1; it != args.end();) {
        if (std::strcmp(*it, "--peak-only") == 0 || std::strcmp(*it, "--no-peak") == 0) {
            (std::strcmp(*it, "--peak-only") == 0 ? peakOnly : noPeak) = true;
            it = args.erase(it);
            continue;
        }
        repetitionsGiven = repetitionsGiven || std::strncmp(*it, "--benchmark_repetitions", 23) == 0;
        ++it;
    }
    static char repetitions[] = "--benchmark_repetitions=11";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven) {
        args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    std::printf("Real export: %s\n",
                qPrintable(realExportPath().isEmpty() ? QStringLiteral("none") : realExportPath()));
    if (!noPeak)
        reportPeaks();
    if (peakOnly)
        return 0;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
