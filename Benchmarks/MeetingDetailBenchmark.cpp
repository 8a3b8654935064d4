// Building and showing a meeting's detail card, offscreen: an ordinary invitation, and one whose
// notes are a megabyte in 10,000 lines (an invitation can carry anything; the card must not stall).
#include "LauncherCore/Links/MeetingPlatforms.h"
#include "Vantory/MenuBar/MeetingDetailView.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace vantory {
namespace {

// Times building, showing and painting a meeting's detail card for two invitations that differ
// only in their notes. Each benchmark makes its meeting once, and a shared loop then creates a
// fresh card from it on every iteration. The clock is a fixed instant in Berlin time, so the
// displayed times don't depend on when the benchmark runs. Widgets need a living QApplication, so
// main creates it before running the benchmarks.
const QTimeZone berlin("Europe/Berlin");
const Instant now = Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(9, 30), berlin));

Meeting meetingWithNotes(QString notes)
{
    const std::optional<Url> url = Url::parse(u"https://acme.zoom.us/j/123456789");
    QList<MeetingParticipant> participants;
    for (int i = 0; i < 40; ++i)
        participants.append(MeetingParticipant(QStringLiteral("Person %1").arg(i), std::nullopt,
                                               MeetingParticipant::Role::attendee, MeetingParticipant::Status::accepted,
                                               i == 3));
    // With now at 09:30, the meeting runs from 10:00 to 11:00 and so has not started yet.
    return Meeting({.id = QStringLiteral("E1-700000000"),
                    .title = QStringLiteral("Quarterly planning"),
                    .startDate = now.addSecs(1800),
                    .endDate = now.addSecs(5400),
                    .url = url,
                    .platform = MeetingPlatforms::detect(url),
                    .calendarIdentifier = QStringLiteral("work"),
                    .calendarName = QStringLiteral("Work"),
                    .calendarColorHex = QStringLiteral("#2F7FE0"),
                    .location = QStringLiteral("Room 4.12"),
                    .notes = std::move(notes),
                    .participants = participants});
}

QString hugeNotes()
{
    QString notes;
    for (int i = 0; i < 10'000; ++i) {
        // The number is padded to five characters, which makes the text 99 characters and 100 with
        // its newline, so 10,000 lines come to about a million. Every 50th line also carries a
        // link, 200 in all.
        notes += QStringLiteral(
                     "Line %1 of a very long invitation, with <tags> & words, padded out to a hundred chars or so ....")
                     .arg(i, 5);
        notes += i % 50 == 0 ? QStringLiteral(" https://example.com/%1\n").arg(i) : QStringLiteral("\n");
    }
    return notes;
}

void buildAndShow(benchmark::State& state, const Meeting& meeting)
{
    const MeetingDetailView::Display display{true, berlin, berlin, now};
    // The card lives for one iteration, so its destruction is timed along with its construction
    // and first paint.
    for (auto _ : state) {
        MeetingDetailView view(PanelStyle{}, meeting, display, {});
        view.show();
        // The first paint lays out the visible part of the notes.
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_OrdinaryInvitation(benchmark::State& state)
{
    buildAndShow(state, meetingWithNotes(QStringLiteral("Agenda\n1. Numbers\n2. Hiring\nhttps://acme.zoom.us/j/1")));
}

void BM_MegabyteOfNotes(benchmark::State& state)
{
    const QString notes = hugeNotes();
    // Counted once before the loop, so the UTF-8 conversion stays out of the timing.
    state.counters["notes_bytes"] = double(notes.toUtf8().size());
    buildAndShow(state, meetingWithNotes(notes));
}

BENCHMARK(BM_OrdinaryInvitation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MegabyteOfNotes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantory

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
