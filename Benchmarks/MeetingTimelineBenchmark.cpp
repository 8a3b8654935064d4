// The meeting list's timeline with 500 meetings over 30 days, shown on the offscreen platform:
// the first snapshot (every row made), the same meetings again (a comparison), the minute tick
// (rows updated in place) and a refresh with a new snapshot of the same meetings.
#include "LauncherCore/Links/MeetingPlatforms.h"
#include "LauncherCore/Panel/MeetingListLoadState.h"
#include "Vantory/MenuBar/MeetingTimelineView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMap>

#include <memory>
#include <random>

namespace vantory {
namespace {

// Measures how long the timeline view takes to accept a new state in four situations, from an
// empty view to a state equal to the one it already shows. Each case puts the view into its
// starting state outside the timing and then times only setState. The snapshots come from a
// generator with a fixed seed, so two calls give equal meetings in separate storage. The clock is
// a fixed instant, and the cases that need a change alternate between two values instead of moving
// on.
const QTimeZone berlin("Europe/Berlin");
const Instant now = Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(9, 30), berlin));
constexpr int meetingCount = 500;
constexpr int days = 30;

// 500 meetings in working hours over the 30 days from yesterday on, as the repository splits them.
MeetingSnapshot makeSnapshot(Instant generatedAt)
{
    std::mt19937 random(20250304);
    const QStringList titles{"Standup", "Design Review", "1:1", "Planning", "Retro", "Customer call", "Interview"};
    const QStringList links{"https://zoom.us/j/1", "https://meet.google.com/abc-defg-hij",
                            "https://teams.microsoft.com/l/meetup-join/x", ""};
    const QDate today = now.toDateTime(berlin).date();
    MeetingSnapshot snapshot;
    QMap<QDate, QList<Meeting>> otherDays;
    for (int i = 0; i < meetingCount; ++i) {
        // Gives offsets from -1 to 28, so from yesterday to four weeks ahead. The cast to a signed
        // type comes first, otherwise the -1 would wrap around for an offset of 0.
        const QDate day = today.addDays(qint64(random() % days) - 1);
        // Starts fall on quarter hours from 08:00 to 17:45, Berlin time.
        const Instant start =
            Instant::fromDateTime(QDateTime(day, QTime(8 + int(random() % 10), int(random() % 4) * 15), berlin));
        const QString link = links[random() % links.size()];
        std::optional<Url> url = link.isEmpty() ? std::nullopt : Url::parse(link);
        Meeting meeting({.id = QStringLiteral("E%1").arg(i),
                         .title = titles[random() % titles.size()] + QStringLiteral(" %1").arg(i % 41),
                         .startDate = start,
                         .endDate = start.addSecs(1800 * (1 + random() % 3)),
                         .url = url,
                         .platform = MeetingPlatforms::detect(url),
                         .calendarIdentifier = QStringLiteral("work"),
                         .calendarName = QStringLiteral("Work"),
                         .calendarColorHex = QStringLiteral("#2F7FE0")});
        // Today's meetings are split by their end plus five minutes. At 09:30, one that ended at
        // 09:15 is past, while one ending at 09:30 still counts as upcoming.
        if (day != today)
            otherDays[day].append(meeting);
        else if (meeting.endDate().addSecs(300) > now)
            snapshot.todayUpcoming.append(meeting);
        else
            snapshot.todayPast.append(meeting);
    }
    // QMap iterates in key order, so the sections come out by date with yesterday first. Days
    // without a meeting never enter the map and get no section.
    for (auto it = otherDays.cbegin(); it != otherDays.cend(); ++it)
        snapshot.scheduleSections.append({Instant::fromDateTime(it.key().startOfDay(berlin)), {}, it.value()});
    snapshot.generatedAt = generatedAt;
    return snapshot;
}

const TimelineDisplay display{MeetingListOrder::upcomingFirst, RowDensity::compact, true, berlin, berlin};

// Returns a view that is already visible at a fixed size. Handling the pending events here keeps
// the work of showing an empty view out of the timed part.
std::unique_ptr<MeetingTimelineView> shownView()
{
    auto view = std::make_unique<MeetingTimelineView>(PanelStyle{}, MeetingRowActions{});
    view->resize(380, 452);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

// Every iteration needs a view that has never held a snapshot, so views are created and destroyed
// with the timer paused.
void BM_FirstSnapshot(benchmark::State& state)
{
    const MeetingListLoadState loaded = MeetingListLoadState::loaded(makeSnapshot(now), false);
    for (auto _ : state) {
        state.PauseTiming();
        auto view = shownView();
        state.ResumeTiming();
        view->setState(loaded, display, now);
        state.PauseTiming();
        view.reset();
        // Carries out deletions requested through deleteLater, which would otherwise pile up from
        // one iteration to the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    // The views from the loop are gone by now, so one more is filled just to report the number of
    // items.
    auto view = shownView();
    view->setState(loaded, display, now);
    state.counters["items"] = double(view->items().size());
}

void BM_SameSnapshotAgain(benchmark::State& state)
{
    auto view = shownView();
    view->setState(MeetingListLoadState::loaded(makeSnapshot(now), false), display, now);
    // Built apart, so the comparison walks every meeting instead of seeing shared data.
    const MeetingListLoadState again = MeetingListLoadState::loaded(makeSnapshot(now), false);
    for (auto _ : state)
        view->setState(again, display, now);
}

void BM_MinuteTick(benchmark::State& state)
{
    auto view = shownView();
    const MeetingListLoadState loaded = MeetingListLoadState::loaded(makeSnapshot(now), false);
    view->setState(loaded, display, now);
    qint64 minute = 0;
    // Alternates between 09:31 and 09:30, beginning with 09:31, so every call brings a different
    // minute than the one before. The time never drifts away from the snapshot, however many
    // iterations run.
    for (auto _ : state)
        view->setState(loaded, display, now.addSecs(60 * (++minute % 2)));
}

void BM_RefreshWithTheSameMeetings(benchmark::State& state)
{
    auto view = shownView();
    const MeetingListLoadState first = MeetingListLoadState::loaded(makeSnapshot(now), false);
    // The same seed gives equal meetings, so the two snapshots differ only in generatedAt, by one
    // second.
    const MeetingListLoadState second = MeetingListLoadState::loaded(makeSnapshot(now.addSecs(1)), false);
    view->setState(first, display, now);
    bool flip = false;
    // flip starts out false, so the first pass sets second and the next one first. No call gets
    // the snapshot that is already shown.
    for (auto _ : state)
        view->setState((flip = !flip) ? second : first, display, now);
}

BENCHMARK(BM_FirstSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameSnapshotAgain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MinuteTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshWithTheSameMeetings)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantory

int main(int argc, char** argv)
{
    // Must come before QApplication, whose constructor chooses the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
