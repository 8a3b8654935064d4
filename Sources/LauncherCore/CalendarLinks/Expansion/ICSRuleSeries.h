#pragma once

#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSSeriesMemo.h"
#include "LauncherCore/CalendarLinks/Values/ICSDateTime.h"
#include "LauncherCore/CalendarLinks/Values/ICSRecurrenceRule.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <memory>
#include <optional>

namespace vantory {

class ICSExpansionContext;

// The start instants that a parsed rule gives a master's DTSTART within a window. It walks the
// rule period by period (a day, week, month or year, times the interval) on civil day numbers
// (see CivilDate) and forms instants only for days near the window, always at the DTSTART's
// wall-clock time in the series zone, so 09:00 stays 09:00 across daylight-saving changes.
//
// Feeds are hostile and rules may be absurd, so every call is bounded: 100,000 periods, years
// within ±1,000,000, and the expansion deadline, charged as it goes. A series without COUNT jumps
// straight to the window; a COUNT series keeps checkpoints in a memo that the expansion context
// shares, so a later window does not count from the start again.
//
// Where it differs from RFC 5545: the DTSTART is always the first instance and counts for COUNT,
// even when the rule would not give it, and no candidate on its day or before is an instance.
class ICSRuleSeries {
public:
    static constexpr qint64 maxPeriodsPerCall = 100'000;
    static constexpr qint64 checkpointInterval = 2048;
    static constexpr qint64 minYear = -1'000'000;
    static constexpr qint64 maxYear = 1'000'000;
    static constexpr std::chrono::seconds deadlineWithoutContext{2};

    struct Starts {
        // Within the window, ends included, in increasing order.
        QList<Instant> dates;
        // Stopped at the period cap or on the deadline rather than at the window's end, the
        // UNTIL or the COUNT.
        bool capped = false;
    };

    // `zone` is the series calendar's zone (the DTSTART's own, or the default zone for floating
    // and whole-day starts). With a COUNT, a `memoKey` and a `context`, the series shares its
    // checkpoints with every series of the same key, start and zone in that context. Without a
    // context the series runs on its own 2-second deadline.
    ICSRuleSeries(const ICSRecurrenceRule& rule, const ICSDateTime& start, const QTimeZone& zone,
                  const std::optional<QString>& memoKey = std::nullopt, ICSExpansionContext* context = nullptr);

    Starts starts(Instant from, Instant through);

    const std::optional<int>& count() const { return rule_.count; }
    const ICSRecurrenceRule& rule() const { return rule_; }
    qint64 startDay() const { return startDay_; }
    Instant startDate() const { return startDate_; }
    bool isDateOnly() const { return isDateOnly_; }
    // The memo shared through the context; nothing without one.
    const ICSSeriesMemo* memo() const { return memo_; }

private:
    struct Until {
        bool isDay = false;
        qint64 day = 0; // a whole-day UNTIL, or the local day of the instant
        Instant instant; // a timed UNTIL
    };
    // First and last day of the range that BYDAY ordinals count in.
    struct Scope {
        qint64 first = 0;
        qint64 last = 0;
    };

    std::optional<qint64> firstDay(qint64 period) const;
    std::optional<qint64> fill(qint64 period, QList<qint64>& candidates);
    qint64 skippablePeriods(qint64 beforeDay) const;
    bool matchesMonthDay(int dayOfMonth, int monthLength) const;
    void appendIfMonthAllowed(qint64 day, QList<qint64>& candidates) const;
    void appendMonth(qint64 year, int month, std::optional<Scope> ordinalScope, QList<qint64>& candidates);
    void appendByDay(Scope scope, QList<qint64>& candidates);
    void selectBySetPos(QList<qint64>& candidates) const;
    Instant instantOf(qint64 day) const;

    ICSRecurrenceRule rule_;
    QTimeZone zone_;
    qint64 startDay_ = 0;
    Instant startDate_;
    qint64 year_ = 1970;
    int month_ = 1;
    int dayOfMonth_ = 1;
    // The DTSTART's wall-clock time of day.
    qint64 timeOfDayMSecs_ = 0;
    bool isDateOnly_ = false;
    // The first day of the week that holds the start, beginning on the week-start day.
    qint64 startWeekFirstDay_ = 0;
    std::optional<Until> until_;
    ICSSeriesMemo* memo_ = nullptr;
    std::unique_ptr<ICSExpansionDeadline> ownDeadline_;
    ICSExpansionDeadline* deadline_ = nullptr;
};

} // namespace vantory
