// A refresh of 50 calendar links against a feed server on this machine: each feed about 200 KB
// with 300 events. Reports the time of the whole refresh (every link downloaded, compared,
// parsed, expanded, written and installed) and the process's peak memory during it.
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"
#include "SharedCore/Iso8601.h"

#include "FeedTestServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vantory {
namespace {

// Builds the feeds once, registers each as a route on one test server and stores its URL under a
// fresh id, then reuses both in every iteration. An iteration gives a new store an empty cache
// directory, starts one coroutine per link and pumps the event loop until all have finished. Setup
// and the store's teardown run with the timer paused. The peak is reset just before timing resumes
// and read right after it stops.
constexpr int linkCount = 50;
constexpr int eventsPerFeed = 300;
const Instant now = *Iso8601::parse(QStringLiteral("2025-12-01T09:00:00Z"));
const QTimeZone berlin("Europe/Berlin");

// 300 events over the horizon, a fifth of them weekly, with the descriptions and attendees that
// make real feeds heavy: about 200 KB.
QByteArray feed(int link)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantory//Benchmark//EN\r\nX-WR-CALNAME:Feed "
                      + QByteArray::number(link) + "\r\n";
    const QByteArray notes =
        QByteArray("Agenda: review the open items, decide the next steps and assign owners. ").repeated(3);
    for (int n = 0; n < eventsPerFeed; ++n) {
        // Events start four hours apart around the fixed now: n = 0 is 240 hours (10 days) before
        // it, n = 60 falls on it, and n = 299 is 956 hours (almost 40 days) after.
        const Instant start = now.addSecs(qint64(n - 60) * 4 * 3600);
        const auto stamp = [](Instant at) {
            return at.toUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
        };
        // The link number in the UID keeps events of different feeds distinct.
        text += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(link) + '-' + QByteArray::number(n) + "@bench\r\n";
        text +=
            "DTSTAMP:20251101T000000Z\r\nDTSTART:" + stamp(start) + "\r\nDTEND:" + stamp(start.addSecs(1800)) + "\r\n";
        if (n % 5 == 0)
            text += "RRULE:FREQ=WEEKLY;COUNT=12\r\n";
        text += "SUMMARY:Meeting " + QByteArray::number(n) + "\r\n";
        text += "LOCATION:https://meet.example.com/j/" + QByteArray::number(100000 + n) + "\r\n";
        text += "DESCRIPTION:" + notes + "\r\n";
        text += "ORGANIZER;CN=Organizer:mailto:organizer@example.com\r\n";
        for (int a = 0; a < 3; ++a)
            text += "ATTENDEE;CN=Person " + QByteArray::number(a) + ";PARTSTAT=ACCEPTED:mailto:person"
                    + QByteArray::number(a) + "@example.com\r\n";
        text += "END:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

// Takes the number from a line such as "VmHWM:   20480 kB", giving 20480 (KiB). Returns 0 when the
// file can't be opened or has no such field.
qint64 statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon makes the whole field name match, not just a prefix of a longer one.
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Without this, the peak would still cover feed building and earlier iterations, as the kernel's
// mark only rises.
void resetPeakMemory()
{
    // Writing 5 resets the peak resident set size (VmHWM) to the current one.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_RefreshFiftyLinks(benchmark::State& state)
{
    test::FeedTestServer server;
    auto secrets = std::make_shared<InMemoryCalendarLinkSecretStore>();
    QList<Uuid> links;
    qint64 bytes = 0;
    for (int link = 0; link < linkCount; ++link) {
        const Uuid id = Uuid::create();
        const QString path = QStringLiteral("/feed-%1.ics").arg(link);
        const QByteArray body = feed(link);
        bytes += body.size();
        server.setRoute(path, test::FeedTestServer::Route(200, body));
        (void)secrets->setURL(*Url::parse(server.url(path)), id);
        links.append(id);
    }
    qint64 peakKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir cache;
        FeedStoreOptions options;
        options.cacheDirectory = cache.path();
        options.secrets = secrets;
        options.now = [] { return now; };
        options.calendarZone = [] { return berlin; };
        options.log = [](const QString&) {};
        auto store = std::make_unique<CalendarLinkFeedStore>(options);
        resetPeakMemory();
        state.ResumeTiming();

        int finished = 0;
        int changed = 0;
        std::vector<QCoro::Task<>> refreshes;
        for (const Uuid& id : links) {
            // The lambda captures nothing because its closure is gone before the coroutine
            // resumes; parameters live on in the coroutine frame. The id is copied, while the
            // store and both counters are references and must outlive the task.
            refreshes.push_back(
                [](CalendarLinkFeedStore& store, Uuid id, int& finished, int& changed) -> QCoro::Task<> {
                    const bool didChange = co_await store.refresh(id);
                    // Counted before finished, so that the wait below can't end with a change
                    // still uncounted.
                    changed += didChange ? 1 : 0;
                    ++finished;
                }(*store, id, finished, changed));
        }
        // Ten minutes at most, so a refresh that never answers ends in the error below instead of
        // a hang.
        QDeadlineTimer deadline(600'000);
        while (finished < linkCount && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);

        state.PauseTiming();
        peakKiB = std::max(peakKiB, statusField("VmHWM"));
        // A refresh that completes but reports no change fails the run too.
        if (changed != linkCount)
            state.SkipWithError("not every link was refreshed");
        // The coroutines refer to the store, so their tasks are dropped first.
        refreshes.clear();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["feed_KB"] = double(bytes) / linkCount / 1000.0;
    state.counters["peak_RSS_MiB"] = double(peakKiB) / 1024.0;
}
// Real time, because waiting for downloads uses no CPU time.
BENCHMARK(BM_RefreshFiftyLinks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
} // namespace vantory

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the store answers through the event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
