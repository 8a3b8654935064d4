// Reading the system calendar: 2,000 events over a 30-day window, as the once-a-minute refresh
// does, join links found by the real extractor. The mapping runs anywhere; the full read needs a calendar store of its
// own, so run this through Tests/TestSupport/run-in-private-session (it refuses to write into any other):
//
//     Tests/TestSupport/run-in-private-session build/Benchmarks/SystemCalendarBenchmark

#include "EdsSupport/EdsTestCalendar.h"
#include "LauncherCore/Calendars/SystemCalendarEventID.h"
#include "LauncherCore/Calendars/SystemCalendarEventMapper.h"
#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"
#include "SharedCore/Iso8601.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <QCoro/QCoroTask>

namespace {

using namespace vantory;

// Has to stay a multiple of 20: recurringEvents() builds eventCount / 20 series of 20, and the
// fetch benchmark fails unless it reads exactly this many meetings.
constexpr int eventCount = 2000;
const Instant windowStart = *Iso8601::parse(u"2025-04-01T00:00:00Z");

QString icsTime(Instant instant)
{
    // The quotes make T and Z plain letters of the output, and Z marks the value as UTC, so the
    // instant is converted first: 06:00 UTC on 1 April 2025 gives 20250401T060000Z.
    return instant.toUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// The `index`th of the generated meetings: spread over 30 days, an hour each, with three
// attendees and a join link in the notes.
Instant startOf(int index)
{
    // The remainder picks the day and the quotient the ten-minute slot after 06:00. Index 0 starts
    // on 1 April at 06:00, index 30 on the same day at 06:10, and index 1999 on 20 April (day 19,
    // slot 66) at 17:00, so no meeting runs past midnight or out of the window.
    return windowStart.addSecs(qint64(index % 30) * 86400 + 6 * 3600 + qint64(index / 30) * 600);
}

QString attendees()
{
    // Each line ends in a newline, the last one too, because the event templates put their next
    // property directly after this text.
    return QStringLiteral("ORGANIZER;CN=Ana:mailto:ana@example.com\n"
                          "ATTENDEE;CN=Ana;ROLE=CHAIR;PARTSTAT=ACCEPTED:mailto:ana@example.com\n"
                          "ATTENDEE;CN=Bo;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION:mailto:bo@example.com\n"
                          "ATTENDEE;CN=Cy;ROLE=OPT-PARTICIPANT;PARTSTAT=TENTATIVE:mailto:cy@example.com\n");
}

QStringList singleEvents()
{
    QStringList events;
    for (int i = 0; i < eventCount; ++i) {
        // The first arg() fills every %1 with the index; the three-argument one then fills %2 to
        // %4 in a single pass, so the inserted texts are not searched for markers. The doubled
        // backslash leaves a literal \n in DESCRIPTION, which is iCalendar's escape for a line
        // break inside a value; a real newline there would end the property.
        events.append(QStringLiteral("BEGIN:VEVENT\nUID:single-%1\nSUMMARY:Meeting %1\nDTSTART:%2\nDTEND:%3\n%4"
                                     "DESCRIPTION:Join: https://example.zoom.us/j/%1\\nAgenda follows.\nEND:VEVENT")
                          .arg(i)
                          .arg(icsTime(startOf(i)), icsTime(startOf(i).addSecs(3600)), attendees()));
    }
    return events;
}

// 100 daily series of 20 occurrences each, all inside the window: 2,000 occurrences expanded by
// the store.
QStringList recurringEvents()
{
    QStringList events;
    for (int i = 0; i < eventCount / 20; ++i) {
        // Series start on the first ten days, at half-hour steps from 06:00 UTC. The last one, i =
        // 99, starts on 10 April at 10:30 and has its 20th occurrence on 29 April, still inside
        // the window.
        const Instant first = windowStart.addSecs(qint64(i % 10) * 86400 + 6 * 3600 + qint64(i / 10) * 1800);
        events.append(
            QStringLiteral("BEGIN:VEVENT\nUID:series-%1\nSUMMARY:Series %1\nDTSTART;TZID=Europe/Berlin:%2\n"
                           "DURATION:PT30M\nRRULE:FREQ=DAILY;COUNT=20\n%3"
                           "DESCRIPTION:Join: https://example.zoom.us/j/%1\nEND:VEVENT")
                .arg(i)
                .arg(first.toDateTime(QTimeZone("Europe/Berlin")).toString(u"yyyyMMdd'T'HHmmss"), attendees()));
    }
    return events;
}

// 500 daily series of 20 occurrences that all ended the year before the window, each with one
// occurrence moved: the store has to be asked for series with moved occurrences too, and these
// give nothing.
QStringList endedSeries()
{
    QStringList events;
    for (int i = 0; i < 500; ++i) {
        // 365 days before the window is 1 April 2024, so the latest series starts on 10 April and
        // ends on 29 April 2024.
        const Instant first = windowStart.addSecs(-365 * 86400 + qint64(i % 10) * 86400 + 6 * 3600);
        events.append(QStringLiteral("BEGIN:VEVENT\nUID:ended-%1\nSUMMARY:Ended %1\nDTSTART:%2\n"
                                     "DURATION:PT30M\nRRULE:FREQ=DAILY;COUNT=20\nEND:VEVENT")
                          .arg(i)
                          .arg(icsTime(first)));
    }
    return events;
}

QString endedOccurrenceMoved(int i)
{
    // Must give the same start as endedSeries() for the same `i`: the RECURRENCE-ID below is that
    // start plus one day, the second occurrence, and it has to name a slot the series really has.
    // The occurrence moves one hour later, from 06:00 to 07:00 UTC.
    const Instant first = windowStart.addSecs(-365 * 86400 + qint64(i % 10) * 86400 + 6 * 3600);
    return QStringLiteral("BEGIN:VEVENT\nUID:ended-%1\nSUMMARY:Ended %1 (moved)\nRECURRENCE-ID:%2\nDTSTART:%3\n"
                          "DURATION:PT30M\nEND:VEVENT")
        .arg(i)
        .arg(icsTime(first.addSecs(86400)), icsTime(first.addSecs(86400 + 3600)));
}

void BM_MapSystemCalendarEvents(benchmark::State& state)
{
    const CalendarDescriptor calendar{QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("Google"),
                                      QStringLiteral("#3584E4")};
    // The input is built before the timed loop, so only the mapping is measured.
    SystemCalendarContents contents{calendar.id, QStringLiteral("bo@example.com"), {}};
    for (int i = 0; i < eventCount; ++i) {
        SystemCalendarEvent event;
        event.uid = QStringLiteral("single-%1").arg(i);
        event.eventIdentifier = SystemCalendarEventID::make(calendar.id, *event.uid);
        event.title = QStringLiteral("Meeting %1").arg(i);
        event.start = startOf(i);
        event.end = event.start.addSecs(3600);
        // A real line break here, unlike in singleEvents(): this is the decoded value, not
        // iCalendar text.
        event.notes = QStringLiteral("Join: https://example.zoom.us/j/%1\nAgenda follows.").arg(i);
        event.organizer = SystemCalendarAttendee{"Ana", "mailto:ana@example.com", std::nullopt, std::nullopt};
        event.attendees = {{"Ana", "mailto:ana@example.com", "CHAIR", "ACCEPTED"},
                           {"Bo", "mailto:bo@example.com", "REQ-PARTICIPANT", "NEEDS-ACTION"},
                           {"Cy", "mailto:cy@example.com", "OPT-PARTICIPANT", "TENTATIVE"}};
        contents.events.append(event);
    }
    for (auto _ : state) {
        const QList<Meeting> meetings = SystemCalendarEventMapper::meetings({contents}, {calendar}, {});
        // Uses the result, so that the compiler cannot drop the work as dead.
        benchmark::DoNotOptimize(meetings.size());
    }
    state.SetItemsProcessed(state.iterations() * eventCount);
}
BENCHMARK(BM_MapSystemCalendarEvents)->Unit(benchmark::kMillisecond);

// The whole fetch through the store: query, expansion, conversion and mapping, with the calendar
// already open (as from the second refresh on).
void BM_FetchMeetingsFromStore(benchmark::State& state)
{
    // The argument picks the data set: 0 for single events, 1 for recurring series, 2 for single
    // events plus the ended series.
    const bool recurring = state.range(0) == 1;
    const bool withEnded = state.range(0) == 2;
    state.SetLabel(recurring   ? "100 series of 20"
                   : withEnded ? "2000 single events and 500 ended series with moved occurrences"
                               : "2000 single events");
    // Comes before anything is created, so a run outside a private session leaves the user's
    // calendars untouched.
    if (!test::EdsTestCalendar::isPrivateSession()) {
        state.SkipWithError("needs its own calendar store: run it through Tests/TestSupport/run-in-private-session");
        return;
    }
    QString error;
    auto calendar = test::EdsTestCalendar::create(recurring ? QStringLiteral("Series") : QStringLiteral("Singles"),
                                                  QStringLiteral("#3584e4"), QStringLiteral("local"), &error);
    if (!calendar || !calendar->add(recurring ? recurringEvents() : singleEvents(), &error)
        || (withEnded && !calendar->add(endedSeries(), &error))) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    // Runs after the series were added, because each change refers to an occurrence of an existing
    // series.
    for (int i = 0; withEnded && i < 500; ++i) {
        if (!calendar->changeOccurrence(endedOccurrenceMoved(i), &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    auto store = std::make_shared<EdsEventStore>();
    // A fixed clock at noon UTC on 1 April 2025 and a fixed zone keep the fetched days on the
    // generated data, whatever the day or the machine's zone.
    CalendarService service(store, nullptr,
                            {[] { return windowStart.addSecs(12 * 3600); }, [] { return QTimeZone("UTC"); }});
    if (QCoro::waitFor(service.requestAccessIfNeeded()) != CalendarAccess::granted) {
        state.SkipWithError("the calendar store did not answer");
        return;
    }
    // Limits the fetch to this calendar, so that others in the store cannot change the count
    // checked below.
    const QSet<QString> only{calendar->uid()};
    // One untimed fetch first, so that the cost of opening the calendar stays out of the
    // measurement.
    qsizetype read = QCoro::waitFor(service.fetchMeetings(29, 0, true, true, true, only)).meetings.size();
    for (auto _ : state)
        read = QCoro::waitFor(service.fetchMeetings(29, 0, true, true, true, only)).meetings.size();
    // A fetch that lost or gained meetings would give a meaningless time, so the run is reported
    // as an error. The ended series must add nothing: the count is 2,000 for all three arguments.
    if (read != eventCount)
        state.SkipWithError(QStringLiteral("read %1 meetings, not %2").arg(read).arg(eventCount).toUtf8().constData());
    state.SetItemsProcessed(state.iterations() * read);
    calendar->remove(&error);
}
// Real time, because the thread mostly waits for the store's answer, and waiting does not show up
// in its CPU time.
BENCHMARK(BM_FetchMeetingsFromStore)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run: QCoro::waitFor spins a Qt event loop.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the options it knows; whatever is left is a mistyped one and
    // ends the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
