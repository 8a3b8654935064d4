/*
 * Walks a recurrence rule one period at a time on plain day numbers and turns the days near a
 * window into instants. The constructor reduces the DTSTART and UNTIL to day numbers in the series
 * zone and picks the deadline and, for a COUNT, the memo. starts() then drives the walk: fill()
 * lists a period's candidate days, the list is sorted and cut by BYSETPOS, and days are dropped or
 * counted in ascending order until a limit ends the series. Deadline and memo are pointers into
 * the context when one is given, so the context must outlive the series.
 */
#include "LauncherCore/CalendarLinks/Expansion/ICSRuleSeries.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSClock.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSExpansionContext.h"
#include "SharedCore/CivilDate.h"
#include "SharedCore/LocalTimeResolver.h"

#include <QDateTime>

#include <algorithm>

namespace vantory {

namespace {

constexpr qint64 msecsPerDay = 86'400'000;
const qint64 firstSupportedDay = CivilDate::daysFromCivil(ICSRuleSeries::minYear, 1, 1);
const qint64 lastSupportedDay = CivilDate::daysFromCivil(ICSRuleSeries::maxYear, 12, 31);

using Frequency = ICSRecurrenceRule::Frequency;

// Months counted from January of year 0, so that moving by months is plain addition.
qint64 monthIndex(qint64 year, int month)
{
    // December 2023 is 2023 * 12 + 11 = 24287; one more is 24288, which divides back into year
    // 2024, month 0, that is January.
    return year * 12 + (month - 1);
}

// Days from `day` forward to the next `weekday` (1 Sunday to 7 Saturday), 0 when it is one.
qint64 daysUntilWeekday(qint64 day, int weekday)
{
    // From a Friday (6) to a Monday (2) the difference is -4, which floorMod turns into 3 days
    // forward.
    return CivilDate::floorMod(weekday - CivilDate::weekday(day), 7);
}

// Looks for a neighbouring pair whose left day is not smaller than its right, so duplicates fail
// the test as well as disorder. Empty and one-day lists pass.
bool isStrictlyIncreasing(const QList<qint64>& days)
{
    return std::adjacent_find(days.cbegin(), days.cend(), std::greater_equal<>()) == days.cend();
}

// The sort has to come first, because std::unique removes equal days only when they are adjacent.
void dedupe(QList<qint64>& days)
{
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
}

} // namespace

ICSRuleSeries::ICSRuleSeries(const ICSRecurrenceRule& rule, const ICSDateTime& start, const QTimeZone& zone,
                             const std::optional<QString>& memoKey, ICSExpansionContext* context)
    : rule_(rule),
      zone_(zone)
{
    startDate_ = start.date(zone_);
    isDateOnly_ = start.isDateOnly();
    if (start.kind() == ICSDateTime::Kind::utc) {
        // A UTC start is split in the series zone, not in UTC: 23:30 UTC on the 5th is 01:30 on
        // the 6th at two hours ahead, and the rule then recurs from the 6th.
        const qint64 wall = LocalTimeResolver::wallMSecs(start.instant(), zone_);
        startDay_ = CivilDate::dayOfWallMSecs(wall);
        timeOfDayMSecs_ = wall - startDay_ * msecsPerDay;
        const CivilDate::YearMonthDay date = CivilDate::civilFromDays(startDay_);
        year_ = date.year;
        month_ = date.month;
        dayOfMonth_ = date.day;
    } else {
        const ICSDateComponents& components = start.components();
        year_ = components.year;
        month_ = components.month;
        dayOfMonth_ = components.day;
        timeOfDayMSecs_ = (components.hour * 3600 + components.minute * 60 + components.second) * 1000LL;
        startDay_ = components.dayNumber();
    }
    // With weeks starting on Monday (2), a Wednesday start (4) goes back 2 days. firstDay() and
    // skippablePeriods() both count weeks from this day and must keep the same origin.
    startWeekFirstDay_ = startDay_ - CivilDate::floorMod(CivilDate::weekday(startDay_) - rule_.weekStart, 7);

    if (rule_.until) {
        if (rule_.until->isDateOnly()) {
            until_ = Until{true, rule_.until->components().dayNumber(), {}};
        } else {
            const Instant instant = rule_.until->date(zone_);
            // A timed UNTIL keeps its local day too, so that starts() can settle days far from it
            // without resolving an instant.
            until_ = Until{false, LocalTimeResolver::localDay(instant, zone_), instant};
        }
    }

    if (context) {
        // Borrowed, so the work of this series is charged to the same deadline as everything else
        // in the context.
        deadline_ = &context->deadline();
    } else {
        ownDeadline_ = std::make_unique<ICSExpansionDeadline>(deadlineWithoutContext, ICSClock::suspending());
        deadline_ = ownDeadline_.get();
    }

    // Only a COUNT needs a memo: the number of instances before a window is known only by walking
    // them, while other series compute their first period directly.
    if (rule_.count && memoKey && context) {
        // Series share a memo only when they count the same instances: the same rule text, start
        // day and time, kind of start and zone (with its offset at the start).
        const qint64 seconds = timeOfDayMSecs_ / 1000;
        const int offset = zone_.offsetFromUtc(startDate_.toUtc());
        const QString key = *memoKey + u'|' + QString::number(startDay_) + u'|' + QString::number(seconds / 3600) + u':'
                            + QString::number(seconds / 60 % 60) + u':' + QString::number(seconds % 60) + u'|'
                            + (isDateOnly_ ? QStringLiteral("true") : QStringLiteral("false")) + u'|'
                            + QString::fromUtf8(zone_.id()) + QString::number(offset);
        // The address is kept for the life of the series, so the context must not move a memo once
        // it has handed it out.
        memo_ = &context->memo(key);
    }
}

// Period 0 is the one that holds the DTSTART. Nothing is returned for a period outside the
// supported years, which ends the walk in starts().
std::optional<qint64> ICSRuleSeries::firstDay(qint64 period) const
{
    const qint64 step = period * rule_.interval;
    qint64 first = 0;
    qint64 last = 0;
    switch (rule_.frequency) {
    case Frequency::daily:
        first = last = startDay_ + step;
        break;
    case Frequency::weekly:
        first = startWeekFirstDay_ + step * 7;
        last = first + 6;
        // A week counts as supported when it ends within the supported years.
        if (last < firstSupportedDay || last > lastSupportedDay)
            return std::nullopt;
        return first;
    case Frequency::monthly: {
        // November 2023 plus 3 months is index 24286 + 3 = 24289, which gives year 2024 and
        // remainder 1, so February 2024.
        const qint64 index = monthIndex(year_, month_) + step;
        const qint64 year = CivilDate::floorDiv(index, 12);
        if (year < minYear || year > maxYear)
            return std::nullopt;
        return CivilDate::daysFromCivil(year, int(CivilDate::floorMod(index, 12)) + 1, 1);
    }
    case Frequency::yearly: {
        const qint64 year = year_ + step;
        if (year < minYear || year > maxYear)
            return std::nullopt;
        return CivilDate::daysFromCivil(year, 1, 1);
    }
    }
    // Only the daily case gets here; the others return from inside the switch.
    if (first < firstSupportedDay || last > lastSupportedDay)
        return std::nullopt;
    return first;
}

// Leaves the period's days unsorted and possibly repeated, including days before the DTSTART;
// starts() puts them in order and filters them. An empty list with a first day means a period
// without instances, and the walk goes on.
std::optional<qint64> ICSRuleSeries::fill(qint64 period, QList<qint64>& candidates)
{
    candidates.clear();
    const std::optional<qint64> first = firstDay(period);
    if (!first)
        return std::nullopt;

    switch (rule_.frequency) {
    case Frequency::daily: {
        // Leaving here gives an empty list that says nothing about the rule, which is why starts()
        // checks the deadline before it reads the candidates.
        if (!deadline_->charge(rule_.byDay.size() + rule_.byMonthDay.size()))
            break;
        const qint64 day = *first;
        if (!rule_.byMonth.isEmpty() || !rule_.byMonthDay.isEmpty()) {
            const CivilDate::YearMonthDay date = CivilDate::civilFromDays(day);
            if (!rule_.byMonth.isEmpty() && !rule_.byMonth.contains(date.month))
                break;
            if (!rule_.byMonthDay.isEmpty()
                && !matchesMonthDay(date.day, CivilDate::daysInMonth(date.year, date.month)))
                break;
        }
        if (!rule_.byDay.isEmpty()) {
            const int weekday = CivilDate::weekday(day);
            // Only the weekday is compared; an ordinal on the entry has no effect in a daily or
            // weekly rule.
            if (std::none_of(rule_.byDay.cbegin(), rule_.byDay.cend(),
                             [weekday](const ICSWeekdayNum& entry) { return entry.weekday == weekday; }))
                break;
        }
        candidates.append(day);
        break;
    }
    case Frequency::weekly:
        deadline_->charge(rule_.byDay.size());
        if (rule_.byDay.isEmpty()) {
            // Counting from the start day rather than the week's first day keeps the DTSTART's
            // weekday.
            appendIfMonthAllowed(startDay_ + period * rule_.interval * 7, candidates);
        } else {
            // In a week from Monday (2), Sunday (1) gives floorMod(-1, 7) = 6, the last day. Days
            // come in the order of the BYDAY entries, not of the calendar.
            for (const ICSWeekdayNum& entry : rule_.byDay)
                appendIfMonthAllowed(*first + CivilDate::floorMod(entry.weekday - rule_.weekStart, 7), candidates);
        }
        break;
    case Frequency::monthly: {
        const CivilDate::YearMonthDay date = CivilDate::civilFromDays(*first);
        if (rule_.byMonth.isEmpty() || rule_.byMonth.contains(date.month))
            appendMonth(date.year, date.month, std::nullopt, candidates);
        break;
    }
    case Frequency::yearly: {
        const qint64 year = CivilDate::civilFromDays(*first).year;
        const Scope wholeYear{*first, CivilDate::daysFromCivil(year, 12, 31)};
        const auto months = [this] {
            if (!rule_.byMonth.isEmpty())
                return rule_.byMonth;
            return QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        };
        if (!rule_.byMonthDay.isEmpty()) {
            // Without BYMONTH, a BYDAY ordinal counts within the whole year even though the days
            // are gathered month by month; with BYMONTH it counts within each month.
            const std::optional<Scope> scope = rule_.byMonth.isEmpty() ? std::optional(wholeYear) : std::nullopt;
            for (const int month : months())
                appendMonth(year, month, scope, candidates);
        } else if (!rule_.byDay.isEmpty()) {
            if (rule_.byMonth.isEmpty()) {
                appendByDay(wholeYear, candidates);
            } else {
                for (const int month : rule_.byMonth)
                    appendMonth(year, month, std::nullopt, candidates);
            }
        } else {
            for (const int month : rule_.byMonth.isEmpty() ? QList<int>{month_} : rule_.byMonth) {
                // A start on 29 February yields nothing in a common year; the day is skipped, not
                // moved to the 28th or to March.
                if (dayOfMonth_ <= CivilDate::daysInMonth(year, month))
                    candidates.append(CivilDate::daysFromCivil(year, month, dayOfMonth_));
            }
        }
        break;
    }
    }
    return first;
}

// Negative entries count from the month's end: in a 30-day month -1 is day 30, and -31 comes to 0,
// which matches no day.
bool ICSRuleSeries::matchesMonthDay(int dayOfMonth, int monthLength) const
{
    return std::any_of(rule_.byMonthDay.cbegin(), rule_.byMonthDay.cend(), [&](int entry) {
        return entry > 0 ? entry == dayOfMonth : monthLength + entry + 1 == dayOfMonth;
    });
}

// Tests the month of the day itself, so a week that spans two months keeps only its days in an
// allowed month.
void ICSRuleSeries::appendIfMonthAllowed(qint64 day, QList<qint64>& candidates) const
{
    if (rule_.byMonth.isEmpty() || rule_.byMonth.contains(CivilDate::civilFromDays(day).month))
        candidates.append(day);
}

void ICSRuleSeries::appendMonth(qint64 year, int month, std::optional<Scope> ordinalScope, QList<qint64>& candidates)
{
    const qint64 first = CivilDate::daysFromCivil(year, month, 1);
    const int length = CivilDate::daysInMonth(year, month);
    const Scope scope = ordinalScope.value_or(Scope{first, first + length - 1});

    if (rule_.byMonthDay.isEmpty()) {
        if (!rule_.byDay.isEmpty())
            appendByDay(scope, candidates);
        else if (dayOfMonth_ <= length)
            candidates.append(first + dayOfMonth_ - 1);
        return;
    }
    for (const int entry : rule_.byMonthDay) {
        // Stopping here leaves a partial list, which starts() discards because it checks the
        // deadline first.
        if (deadline_->isExpired())
            return;
        deadline_->charge(rule_.byDay.size() + 1);
        const int dayOfMonth = entry < 0 ? length + entry + 1 : entry;
        if (dayOfMonth < 1 || dayOfMonth > length)
            continue;
        const qint64 day = first + dayOfMonth - 1;
        if (!rule_.byDay.isEmpty()) {
            const int weekday = CivilDate::weekday(day);
            // Next to BYMONTHDAY, BYDAY adds no days but filters them. The 13th of a 30-day month
            // lies 12 days after the first, so 12 / 7 + 1 = 2 makes it the second of its weekday,
            // and 17 / 7 + 1 = 3 the third from the end.
            const bool kept = std::any_of(rule_.byDay.cbegin(), rule_.byDay.cend(), [&](const ICSWeekdayNum& byDay) {
                if (byDay.weekday != weekday)
                    return false;
                if (!byDay.ordinal)
                    return true;
                const int k = *byDay.ordinal;
                return k > 0 ? (day - scope.first) / 7 + 1 == k : (scope.last - day) / 7 + 1 == -k;
            });
            if (!kept)
                continue;
        }
        candidates.append(day);
    }
}

void ICSRuleSeries::appendByDay(Scope scope, QList<qint64>& candidates)
{
    if (deadline_->isExpired())
        return;
    deadline_->charge(rule_.byDay.size());
    for (const ICSWeekdayNum& entry : rule_.byDay) {
        const qint64 first = scope.first + daysUntilWeekday(scope.first, entry.weekday);
        // If the range ends on a Wednesday (4), the last Friday (6) is floorMod(-2, 7) = 5 days
        // earlier.
        const qint64 last = scope.last - CivilDate::floorMod(CivilDate::weekday(scope.last) - entry.weekday, 7);
        if (!entry.ordinal) {
            for (qint64 day = first; day <= last; day += 7)
                candidates.append(day);
        } else if (*entry.ordinal > 0) {
            // Ordinal 2 is one week after the first match and -2 one week before the last; a fifth
            // match that falls outside the range is left out.
            const qint64 day = first + 7 * (*entry.ordinal - 1);
            if (day <= scope.last)
                candidates.append(day);
        } else {
            const qint64 day = last - 7 * (-*entry.ordinal - 1);
            if (day >= scope.first)
                candidates.append(day);
        }
    }
}

// Needs a sorted list without duplicates, since positions are plain indexes: of 5 days, 1 is index
// 0, -1 is index 4, and 7 or -6 selects nothing. The result is deduplicated because 1 and -1 name
// the same day in a one-day list.
void ICSRuleSeries::selectBySetPos(QList<qint64>& candidates) const
{
    QList<qint64> taken;
    const qsizetype size = candidates.size();
    for (const int position : rule_.bySetPos) {
        const qsizetype index = position > 0 ? position - 1 : size + position;
        if (index >= 0 && index < size)
            taken.append(candidates[index]);
    }
    dedupe(taken);
    candidates = std::move(taken);
}

// For a daily rule with interval 3 and a window 100 days after the start, 100 / 3 = 33, less the
// reserve gives 32, so the walk begins at day 96.
qint64 ICSRuleSeries::skippablePeriods(qint64 beforeDay) const
{
    if (beforeDay <= startDay_ || rule_.interval <= 0)
        return 0;
    qint64 periods = 0;
    switch (rule_.frequency) {
    case Frequency::daily:
        periods = (beforeDay - startDay_) / rule_.interval;
        break;
    case Frequency::weekly:
        periods = (beforeDay - startWeekFirstDay_) / (7LL * rule_.interval);
        break;
    case Frequency::monthly: {
        const CivilDate::YearMonthDay date = CivilDate::civilFromDays(beforeDay);
        periods = (monthIndex(date.year, date.month) - monthIndex(year_, month_)) / rule_.interval;
        break;
    }
    case Frequency::yearly:
        periods = (CivilDate::civilFromDays(beforeDay).year - year_) / rule_.interval;
        break;
    }
    // One period in reserve, so that the candidates of the period before the window are seen.
    return std::max<qint64>(periods - 1, 0);
}

Instant ICSRuleSeries::instantOf(qint64 day) const
{
    return LocalTimeResolver::resolve(day * msecsPerDay + timeOfDayMSecs_, zone_);
}

ICSRuleSeries::Starts ICSRuleSeries::starts(Instant from, Instant through)
{
    Starts result;
    const auto inWindow = [&](Instant instant) { return instant >= from && instant <= through; };
    // Added here because the walk below drops every candidate up to and including the start day.
    if (inWindow(startDate_))
        result.dates.append(startDate_);
    if (rule_.count && *rule_.count <= 1)
        return result;

    // The spare day on each side makes the day comparison a coarse filter; inWindow decides on the
    // exact instant.
    const qint64 lowDay = LocalTimeResolver::localDay(from, zone_) - 1;
    const qint64 highDay = LocalTimeResolver::localDay(through, zone_) + 1;
    std::optional<qint64> untilBound;
    if (until_)
        untilBound = until_->isDay ? until_->day : until_->day + 1;

    // The DTSTART is already counted, so COUNT=3 ends after two more instances.
    qint64 emitted = 1;
    qint64 period = 0;
    qint64 cap = maxPeriodsPerCall;
    if (!rule_.count) {
        period = skippablePeriods(lowDay);
        cap = period + maxPeriodsPerCall;
    } else if (memo_) {
        const ICSSeriesMemo::Lookup known = memo_->lookup(lowDay);
        // A capped end names the first day not walked, so a window from that day on is unknown and
        // reported as capped. A finished end names the last instance, so only a window after it is
        // known to be empty, hence the strict comparison below.
        if (known.end && known.end->kind == ICSSeriesMemo::End::Kind::capped && known.end->day <= lowDay) {
            result.capped = true;
            return result;
        }
        if (known.end && known.end->kind == ICSSeriesMemo::End::Kind::finished && known.end->day < lowDay)
            return result;
        // Period and count belong together. The cap stays counted from the DTSTART: resuming at
        // period 98,304 leaves 1,696 periods, so each window meets the same cap.
        if (known.checkpoint) {
            period = known.checkpoint->period;
            emitted = known.checkpoint->emitted;
        }
    }

    QList<qint64> candidates;
    for (; period < cap; ++period) {
        const std::optional<qint64> first = fill(period, candidates);
        if (!first)
            return result;
        // The extra unit makes periods without candidates cost something too. No end goes into the
        // memo here, since running out of time says nothing about the series.
        if (deadline_->isExpired() || !deadline_->charge(candidates.size() + 1)) {
            result.capped = true;
            return result;
        }
        if (*first > highDay || (untilBound && *first > *untilBound))
            return result;
        // Recorded before this period's days are counted, so `emitted` covers exactly the periods
        // before it; any later and a resumed walk would count them twice.
        if (memo_ && period > 0 && period % checkpointInterval == 0)
            memo_->record({*first, period, emitted});
        if (!isStrictlyIncreasing(candidates))
            dedupe(candidates);
        // Positions refer to the whole period, so they must be applied before days up to the start
        // are dropped.
        if (!rule_.bySetPos.isEmpty())
            selectBySetPos(candidates);

        for (const qint64 day : std::as_const(candidates)) {
            if (day <= startDay_)
                continue;
            // Days ascend within and across periods, so the first one past a limit ends the whole
            // walk.
            if (day > highDay)
                return result;
            std::optional<Instant> instant;
            if (until_ && until_->isDay && day > until_->day)
                return result;
            // Only within a day of a timed UNTIL is the exact instant needed; earlier days pass
            // without it.
            if (until_ && !until_->isDay && day >= until_->day - 1) {
                if (day > until_->day + 1)
                    return result;
                instant = instantOf(day);
                if (*instant > until_->instant)
                    return result;
            }
            // Days before the window count too, or COUNT would run from the window instead of the
            // DTSTART.
            ++emitted;
            if (day >= lowDay) {
                if (!instant)
                    instant = instantOf(day);
                if (inWindow(*instant))
                    result.dates.append(*instant);
            }
            if (rule_.count && emitted >= *rule_.count) {
                if (memo_)
                    memo_->end = ICSSeriesMemo::End::finished(day);
                return result;
            }
        }
    }
    if (memo_) {
        // The loop ends by itself only at the cap, so `period` is the first one not walked.
        if (const std::optional<qint64> next = firstDay(period))
            memo_->end = ICSSeriesMemo::End::capped(*next);
    }
    result.capped = true;
    return result;
}

} // namespace vantory
