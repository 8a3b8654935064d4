// Rule series generation: the cost of one window's starts for long-running and counted series,
// the shapes a feed expansion asks for on every refresh.

#include "LauncherCore/CalendarLinks/Expansion/ICSExpansionContext.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSRuleSeries.h"
#include "SharedCore/Iso8601.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

#include <chrono>

namespace {

using namespace vantory;

const QTimeZone berlin("Europe/Berlin");

ICSRecurrenceRule rule(const char* text)
{
    return *ICSRecurrenceRule::parse(QString::fromLatin1(text));
}

Instant at(const char* iso)
{
    return *Iso8601::parse(QString::fromLatin1(iso));
}

ICSDateTime nineOClock(int year, int month, int day)
{
    return ICSDateTime::makeZoned({year, month, day, true, 9, 0, 0}, berlin);
}

// A daily rule started 400 years ago, asked for one week: it skips straight to the window.
void dailyFrom400YearsAgoForAWeek(benchmark::State& state)
{
    const ICSRecurrenceRule daily = rule("FREQ=DAILY");
    for (auto _ : state) {
        ICSRuleSeries series(daily, nineOClock(1624, 6, 3), berlin);
        benchmark::DoNotOptimize(series.starts(at("2024-06-03T00:00:00Z"), at("2024-06-09T23:59:59Z")));
    }
}
BENCHMARK(dailyFrom400YearsAgoForAWeek);

// The store's horizon (14 days back, 63 ahead) of a weekday stand-up and of a monthly rule with
// BYSETPOS.
void storeHorizon(benchmark::State& state, const char* text)
{
    const ICSRecurrenceRule parsed = rule(text);
    for (auto _ : state) {
        ICSRuleSeries series(parsed, nineOClock(2019, 1, 7), berlin);
        benchmark::DoNotOptimize(series.starts(at("2024-05-20T00:00:00Z"), at("2024-08-05T00:00:00Z")));
    }
}
BENCHMARK_CAPTURE(storeHorizon, weekdays, "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR");
BENCHMARK_CAPTURE(storeHorizon, lastWorkdayOfTheMonth, "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1");

// A COUNT series 20 years long asked for a late window: counted from the start every time, or
// resumed from the checkpoints that an earlier call left in the shared memo.
void countedSeries(benchmark::State& state)
{
    const bool resumes = state.range(0) != 0;
    const char* text = "FREQ=DAILY;COUNT=7300";
    const ICSRecurrenceRule counted = rule(text);
    ICSExpansionDeadline deadline(std::chrono::hours(1), ICSClock::suspending());
    ICSExpansionContext context(deadline, 100'000);
    if (resumes) {
        ICSRuleSeries first(counted, nineOClock(2005, 1, 1), berlin, QString::fromLatin1(text), &context);
        first.starts(at("2024-06-03T00:00:00Z"), at("2024-06-09T23:59:59Z"));
    }
    for (auto _ : state) {
        ICSRuleSeries series(counted, nineOClock(2005, 1, 1), berlin, QString::fromLatin1(text),
                             resumes ? &context : nullptr);
        benchmark::DoNotOptimize(series.starts(at("2024-06-03T00:00:00Z"), at("2024-06-09T23:59:59Z")));
    }
}
BENCHMARK(countedSeries)->ArgName("resumes")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
