// Snapshot and merge cost over a realistic calendar: 14 calendars (two of them calendar links),
// 30% of the meetings being copies of another calendar's meeting.
#include "LauncherCore/Repository/MeetingDeduplicator.h"
#include "LauncherCore/Repository/MeetingRepository.h"
#include "LauncherCore/Repository/MeetingSnapshotBuilder.h"
#include "LauncherCore/Repository/MeetingVisibilityFilter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <random>

namespace vantory {
namespace {

// Measures what happens to a list of fetched meetings at three depths: the merge of duplicates
// alone, the whole snapshot build, and the repository call around it. All three draw on the same
// generator and the same settings, so their times can be compared at 5,000 meetings. The
// generator's seed and the clock are fixed, which keeps the input the same from run to run. The
// repository case replaces the calendar source with an in-memory list and needs the application
// object that main creates, because its result comes back through the event loop.
const QTimeZone berlin("Europe/Berlin");
const Instant now = Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(9, 30), berlin));
constexpr int calendarCount = 14;

// Builds the identifier for a calendar index from 0 to 13. The link form has ten zeros in its last
// group and relies on a two-digit index to fill it to twelve: index 12 ends in 000000000012. A
// one-digit index there would leave the UUID a digit short.
QString calendarID(int index)
{
    // The last two calendars are calendar links.
    return index >= calendarCount - 2 ? QStringLiteral("ics:00000000-0000-0000-0000-0000000000%1").arg(index)
                                      : QStringLiteral("calendar-%1").arg(index);
}

// Settings shared by the benchmarks. The window of 7 days back and 7 ahead matches the 15 days
// over which makeMeetings spreads its meetings.
LauncherSettings benchmarkSettings()
{
    LauncherSettings settings;
    settings.daysBack = 7;
    settings.daysAhead = 7;
    settings.timeZone = berlin;
    settings.ignoredTitlePatterns = {"lunch", "^focus time", "ooo|out of office"};
    settings.dismissedMeetingIDs = {"E17-copy", "E99", "E1234"};
    // Indexes 12 and 13 become calendar links. mid(4) drops the "ics:" prefix, and the rest must
    // parse as a UUID because the result is dereferenced unchecked.
    for (int i = calendarCount - 2; i < calendarCount; ++i)
        settings.calendarLinks.append(
            {*Uuid::parse(calendarID(i).mid(4)), QStringLiteral("Feed %1").arg(i), std::nullopt});
    return settings;
}

// `count` meetings over the 15 days around now: 70% distinct events, 30% copies of one of them
// in another calendar (most with the same UID, some only with the same title, times and link).
QList<Meeting> makeMeetings(int count)
{
    // The fixed seed gives the same meetings for the same count on every call, so runs stay
    // comparable. Adding or reordering a random() call changes all the data after it.
    std::mt19937 random(20250304);
    const QStringList titles{"Standup",    "Design Review", "1:1",       "Planning",  "Retro", "Lunch",
                             "Focus time", "Customer call", "Interview", "All hands", "Sync",  "Office hours"};
    // For a count of 1000 this gives 700 distinct meetings, and the second loop adds 300 copies.
    const int distinct = count * 7 / 10;
    QList<Meeting> meetings;
    meetings.reserve(count);
    for (int i = 0; i < distinct; ++i) {
        // 15 days hold 1440 quarter hours, so slot runs from -672 to 767: from exactly 7 days
        // before now to a quarter hour short of 8 days after it. The cast to a signed type comes
        // before the subtraction, so past slots are negative.
        const qint64 slot = qint64(random() % (15 * 24 * 4)) - 7 * 24 * 4; // quarter hours around now
        const Instant start = now.addSecs(slot * 900);
        Meeting::Fields f{.id = QStringLiteral("E%1").arg(i),
                          .title = titles[random() % titles.size()] + QStringLiteral(" %1").arg(i % 97),
                          .startDate = start,
                          .endDate = start.addSecs(1800 * (1 + random() % 3)),
                          .calendarIdentifier = calendarID(int(random() % calendarCount)),
                          .isMaybe = random() % 20 == 0,
                          .externalUID = QStringLiteral("uid-%1@example.com").arg(i)};
        // About four in five meetings get a link, each with its own number, so two distinct
        // meetings never share one.
        if (random() % 5 != 0) {
            f.url = Url::parse(QStringLiteral("https://zoom.us/j/%1").arg(100000 + i));
            f.platform = MeetingPlatform::zoom;
        }
        meetings.append(Meeting(f));
    }
    for (int i = distinct; i < count; ++i) {
        // Picks only among the distinct meetings, so a copy is never made from another copy. The
        // fields are copied out before the append changes the list.
        Meeting::Fields f = meetings[int(random() % distinct)].fields();
        // The loop index keeps the ids unique even when one meeting is copied twice, as in
        // E17-copy700 and E17-copy812.
        f.id += QStringLiteral("-copy%1").arg(i);
        f.calendarIdentifier =
            calendarID((f.calendarIdentifier.size() + int(random() % (calendarCount - 1)) + 1) % calendarCount);
        // About one copy in five loses its UID. Its title then differs from the source only in
        // case and two leading spaces, while times and link stay equal.
        if (random() % 5 == 0) {
            f.externalUID.reset(); // a feed that rewrites UIDs: found by title, times and link
            f.title = "  " + f.title.toUpper();
        }
        meetings.append(Meeting(f));
    }
    // Without the shuffle, every copy would come after its original, an order that the merge
    // should not get for free.
    std::shuffle(meetings.begin(), meetings.end(), random);
    return meetings;
}

// Times the merge alone. The link order and the compiled title patterns are prepared once, outside
// the timing.
void BM_Merge(benchmark::State& state)
{
    const QList<Meeting> meetings = makeMeetings(int(state.range(0)));
    const LauncherSettings settings = benchmarkSettings();
    QStringList linkOrder;
    for (const CalendarLink& link : settings.calendarLinks)
        linkOrder.append(link.calendarID());
    const IgnoredTitlePatterns ignored(settings.ignoredTitlePatterns);
    qint64 work = 0;
    qsizetype merged = 0;
    for (auto _ : state) {
        // Reset on each pass so that the counter reports the work of one merge and not a sum over
        // all iterations.
        work = 0;
        merged = MeetingDeduplicator::merge(
                     meetings, linkOrder,
                     [&](const Meeting& m) {
                         return MeetingVisibilityFilter::isShownIgnoringDismissals(m, settings, ignored);
                     },
                     work)
                     .size();
        benchmark::DoNotOptimize(merged);
    }
    state.counters["work"] = double(work);
    state.counters["merged"] = double(merged);
    // Gives the input size to Complexity(), which fits a growth curve through the times for 1000,
    // 5000 and 20000 meetings.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Merge)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// Everything after the fetch, as the repository's worker runs it.
void BM_BuildSnapshot(benchmark::State& state)
{
    const QList<Meeting> meetings = makeMeetings(int(state.range(0)));
    const LauncherSettings settings = benchmarkSettings();
    const MeetingDayZones zones{berlin, berlin};
    qint64 hidden = 0;
    for (auto _ : state) {
        const MeetingSnapshot snapshot =
            MeetingSnapshotBuilder::build(meetings, now, settings, zones, MeetingPhaseThresholds::standard);
        // Kept from the last pass. Input and clock are the same each time, so one value stands for
        // all.
        hidden = snapshot.hiddenCount;
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["hidden"] = double(hidden);
}
BENCHMARK(BM_BuildSnapshot)->Arg(5000)->Unit(benchmark::kMillisecond);

// Calendar source that grants access at once and answers from memory, so no calendar access adds
// to the measured time.
class ListProvider : public CalendarProviding {
public:
    explicit ListProvider(QList<Meeting> meetings) : meetings_(std::move(meetings)) { }
    QCoro::Task<CalendarAccess> requestAccessIfNeeded() override { co_return CalendarAccess::granted; }
    QList<CalendarDescriptor> availableCalendars() override { return {}; }
    QList<CalendarSourceDescriptor> calendarsBySource() override { return {}; }
    QCoro::Task<CalendarFetchResult> fetchMeetings(qint64, qint64, bool, bool, bool, QSet<QString>) override
    {
        // Ignores the requested window and filters and returns the whole list. QList shares its
        // data on copy, so this costs little even for 5000 meetings.
        co_return CalendarFetchResult{meetings_, CalendarReadCoverage::everything()};
    }

private:
    QList<Meeting> meetings_;
};

// The whole call, with the hop to the repository's worker thread and back.
void BM_RepositorySnapshot(benchmark::State& state)
{
    MeetingRepository repository(std::make_shared<ListProvider>(makeMeetings(int(state.range(0)))), berlin);
    const LauncherSettings settings = benchmarkSettings();
    // waitFor runs an event loop until the task finishes, so each iteration covers one complete
    // call. The repository itself is created once, before the timing.
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(repository.snapshot(now, settings)));
}
BENCHMARK(BM_RepositorySnapshot)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantory

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the repository hands its result back through the event loop
    benchmark::Initialize(&argc, argv);
    // Returns true when a flag is left that the library doesn't know, so a mistyped option ends
    // the run instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
