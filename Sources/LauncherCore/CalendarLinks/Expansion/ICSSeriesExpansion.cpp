/*
 * Turns one master event and its overrides into occurrence references that touch a window.
 * expand() deals with cancelled and plain single events itself and builds an object for the rest,
 * whose run() fills the members step by step, later steps reading what earlier ones left. Start
 * instants come from the rule, the RDATEs and the master's start, less the exclusions; one is then
 * replaced by its override, moved by the THISANDFUTURE range before it, or emitted with the
 * series' own length. Overrides that matched no generated instant come last, after a check that
 * the series really has their slot.
 */
#include "LauncherCore/CalendarLinks/Expansion/ICSSeriesExpansion.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSExpansionContext.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"
#include "SharedCore/CivilDate.h"
#include "SharedCore/LocalTimeResolver.h"

#include <algorithm>
#include <variant>

namespace vantory {

using namespace Qt::StringLiterals;
using ICSLogOnce::logOnce;
using ICSLogOnce::uidWarning;
using ICSOccurrenceExpander::overlaps;
using ICSOccurrenceExpander::slice;

namespace {

constexpr qint64 msecsPerDay = 86'400'000;
// Slack for lengths that follow the calendar (a day across a clock change is 23 or 25 hours).
constexpr qint64 marginMSecs = 7'200'000;

// The nominal duration that decides a timed event's length on the calendar: only a DURATION
// (without DTEND) that counts days; hours alone are plain elapsed time.
std::optional<ICSDuration> calendarDuration(const ICSEvent& event)
{
    if (event.start.isDateOnly() || event.end || !event.nominalDuration || event.nominalDuration->days == 0)
        return std::nullopt;
    return *event.nominalDuration;
}

} // namespace

void ICSSeriesExpansion::expand(const Inputs& inputs)
{
    const ICSEvent& master = inputs.events[inputs.master];
    // A cancelled master ends the whole series: its overrides are not looked at either.
    if (master.isCancelled())
        return;
    // A plain event needs no object and carries no original start. An EXDATE alone already rules
    // this path out, since it may remove the master's own start.
    if (!master.rrule && master.rdates.isEmpty() && master.exdates.isEmpty() && inputs.overrideIndices.isEmpty()) {
        const Instant start = master.start.date(inputs.defaultZone);
        const Instant end = master.endDate(inputs.defaultZone);
        if (overlaps(start, end, inputs.window))
            inputs.context.emit({start, end, std::nullopt, qint32(inputs.master), master.start.isDateOnly()},
                                inputs.output);
        return;
    }
    ICSSeriesExpansion(inputs).run();
}

// `inputs_` copies the struct but not what its references name, and `master_` points into the
// events list, so the caller's objects must stay in place until run() returns. Local days and
// wall-clock times of the series are taken in `zone_`, the master's own zone or else the default
// one.
ICSSeriesExpansion::ICSSeriesExpansion(const Inputs& inputs)
    : inputs_(inputs),
      master_(inputs.events[inputs.master]),
      zone_(master_.start.timeZone().value_or(inputs.defaultZone)),
      masterStart_(master_.start.date(inputs.defaultZone)),
      masterEnd_(master_.endDate(inputs.defaultZone)),
      isRecurring_(master_.rrule || !master_.rdates.isEmpty()),
      isAllDay_(master_.start.isDateOnly())
{
}

void ICSSeriesExpansion::run()
{
    // The order matters. wholeDayHits() needs the rule, the extra dates and the exclusions; ranges
    // are made from the finished override table; the walk intervals depend on the instance length
    // and on the ranges that survive the stray check. Leftovers come after the candidates because
    // they are the overrides not marked in `handled_`.
    setInstanceLength();
    readPeriodEnds();
    readRule();
    readExclusions();
    readExtraDates();
    fillOverrideTable(wholeDayHits());
    makeRanges();
    dropStrayRanges();
    makeWalkIntervals();
    if (emitCandidates(candidates()))
        emitLeftovers();
}

void ICSSeriesExpansion::setInstanceLength()
{
    if (isAllDay_) {
        // Counted in local days rather than elapsed time, so an event over a clock change keeps
        // its number of days. An end before the start counts as zero days.
        days_ = std::max<qint64>(
            LocalTimeResolver::localDay(masterEnd_, zone_) - LocalTimeResolver::localDay(masterStart_, zone_), 0);
        // For an all-day series this is just an upper bound for widening the window; end() uses
        // `days_`. Three days give 3 * 86,400,000 + 7,200,000 = 266,400,000 ms.
        lengthMSecs_ = *days_ * msecsPerDay + marginMSecs;
    } else {
        // The elapsed length of the first instance. With `nominal_` set it serves only to size the
        // walk, and makeWalkIntervals() adds the margin for days that last longer than the first
        // one did.
        lengthMSecs_ = masterStart_.msecsTo(masterEnd_);
        nominal_ = calendarDuration(master_);
    }
}

void ICSSeriesExpansion::readPeriodEnds()
{
    // The keys are positions in `rdates`; one outside the list is skipped. The result is keyed by
    // start instant, so end() can look a period up without knowing which RDATE it came from.
    for (auto it = master_.rdatePeriodEnds.cbegin(); it != master_.rdatePeriodEnds.cend(); ++it) {
        if (it.key() < 0 || it.key() >= master_.rdates.size())
            continue;
        const ICSDateTime& rdate = master_.rdates[it.key()];
        const Instant start = rdate.date(inputs_.defaultZone);
        // A period ends either after a duration, counted in the RDATE's own zone, or at a given
        // date.
        const Instant end = std::visit(
            [&](const auto& periodEnd) {
                if constexpr (std::is_same_v<std::decay_t<decltype(periodEnd)>, ICSDuration>)
                    return periodEnd.end(start, rdate.timeZone().value_or(inputs_.defaultZone));
                else
                    return periodEnd.date(inputs_.defaultZone);
            },
            it.value());
        // A period that ends before it starts becomes one of zero length.
        periodEnds_.insert(start, std::max(start, end));
    }
}

void ICSSeriesExpansion::readRule()
{
    // If the deadline refuses the charge, `series_` stays empty while the master still has its
    // RRULE. The override checks recognise that state and believe overrides they cannot verify.
    if (!master_.rrule || !inputs_.context.deadline().charge(1))
        return;
    const std::optional<ICSRecurrenceRule> rule = ICSRecurrenceRule::parse(*master_.rrule);
    // A rule understood only in part is not walked at all, as leaving a part out could produce
    // dates the calendar does not have. `series_` then stays empty, as it does after a refused
    // charge.
    if (rule && rule->unsupportedParts.isEmpty() && rule->unsupportedPartCount == 0) {
        series_.emplace(*rule, master_.start, zone_, *master_.rrule, &inputs_.context);
        return;
    }
    logOnce(master_.uid, u"unsupported", [&] {
        return uidWarning(master_.uid, u": unsupported RRULE parts ["_s + ICSOccurrenceExpander::unsupportedParts(rule)
                                           + u"]; showing only DTSTART, RDATEs and overrides"_s);
    });
}

void ICSSeriesExpansion::readExclusions()
{
    for (const ICSDateTime& exdate : master_.exdates) {
        // An all-day series is matched by this instant alone; the day set below is filled for
        // timed series only.
        excludedInstants_.insert(exdate.date(inputs_.defaultZone));
        // A timed series excluded by day loses every instance of that local day.
        if (!isAllDay_ && exdate.isDateOnly())
            excludedDays_.insert(exdate.components().dayNumber());
    }
}

void ICSSeriesExpansion::readExtraDates()
{
    for (const ICSDateTime& rdate : master_.rdates)
        extraDates_.append(rdate.date(inputs_.defaultZone));
    // Duplicates stay in the list; candidates() removes them once the rule's dates have been mixed
    // in.
    std::sort(extraDates_.begin(), extraDates_.end());
    extraDateSet_ = QSet<Instant>(extraDates_.cbegin(), extraDates_.cend());
}

// Maps a day number to the earliest instance on that local day that is not excluded. A day without
// such an instance is left out of the result, and fillOverrideTable() then keeps the
// RECURRENCE-ID's own instant.
QHash<qint64, Instant> ICSSeriesExpansion::wholeDayHits()
{
    // A timed series overridden by a whole-day RECURRENCE-ID: the override names the first
    // instance of that local day.
    QHash<qint64, Instant> hits;
    if (isAllDay_)
        return hits;
    QMap<qint64, DaySpan> days;
    for (const qsizetype index : inputs_.overrideIndices) {
        const auto& recurrenceID = event(index).recurrenceID;
        if (!recurrenceID || !recurrenceID->isDateOnly())
            continue;
        const qint64 day = recurrenceID->components().dayNumber();
        // Several overrides may name the same day; one span and one lookup serve them all.
        if (days.contains(day))
            continue;
        // The end is one calendar day after local midnight, not 24 hours, so a 23- or 25-hour day
        // is covered exactly.
        const Instant start = LocalTimeResolver::resolve(day * msecsPerDay, zone_);
        days.insert(day, {start, ICSDuration{1, 0}.end(start, zone_)});
    }
    if (days.isEmpty())
        return hits;

    // A counted series is walked once over all the days, since each walk counts from its start
    // (or the nearest checkpoint); an open one jumps to each day by itself.
    QList<Instant> walked;
    if (series_ && series_->count()) {
        Instant from = days.first().start;
        Instant through = days.first().end;
        for (const DaySpan& span : std::as_const(days)) {
            from = std::min(from, span.start);
            through = std::max(through, span.end);
        }
        walked = seriesStarts(from, through);
    }
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        const DaySpan& span = it.value();
        QList<Instant> instances = slice(extraDates_, span.start, span.end);
        // The shared walk covers several days, so it is cut down to this one. The master's start
        // is added separately only when there is no series to walk, as in candidates().
        if (series_)
            instances += slice(series_->count() ? walked : seriesStarts(span.start, span.end), span.start, span.end);
        else if (masterStart_ >= span.start && masterStart_ < span.end)
            instances.append(masterStart_);
        std::optional<Instant> hit;
        for (const Instant instance : std::as_const(instances)) {
            // The extra dates and the rule's starts were joined without merging, so the first
            // element need not be the earliest.
            if (!isExcluded(instance) && (!hit || instance < *hit))
                hit = instance;
        }
        if (hit)
            hits.insert(it.key(), *hit);
    }
    return hits;
}

void ICSSeriesExpansion::fillOverrideTable(const QHash<qint64, Instant>& dayHits)
{
    for (const qsizetype index : inputs_.overrideIndices) {
        const auto& recurrenceID = event(index).recurrenceID;
        if (!recurrenceID)
            continue;
        // The table is keyed by the instant an override replaces, not by the time it moves to. For
        // a series at 09:00, a RECURRENCE-ID that names only the day gets the 09:00 instant as its
        // slot through `dayHits`.
        Instant slot = recurrenceID->date(inputs_.defaultZone);
        if (recurrenceID->isDateOnly()) {
            if (const auto hit = dayHits.constFind(recurrenceID->components().dayNumber()); hit != dayHits.cend())
                slot = *hit;
        }
        // A later override of the same instance replaces an earlier one.
        overrides_.insert(slot, index);
    }
}

void ICSSeriesExpansion::makeRanges()
{
    // The map is in slot order, so the ranges are appended in that order too. An override replaced
    // in the table by a later one makes no range.
    for (auto it = overrides_.cbegin(); it != overrides_.cend(); ++it) {
        const ICSEvent& overrideEvent = event(it.value());
        if (!overrideEvent.recurrenceRangeIsThisAndFuture)
            continue;
        const Instant start = overrideEvent.start.date(inputs_.defaultZone);
        const Instant end = overrideEvent.endDate(inputs_.defaultZone);
        Range range;
        range.slot = it.key();
        range.index = it.value();
        // The shift is the difference between two wall-clock readings: a slot at 09:00 with an
        // override at 10:30 on the same day gives 5400 seconds, whatever the UTC offsets are.
        range.shiftSeconds = wallSeconds(start) - wallSeconds(range.slot);
        range.lengthMSecs = start.msecsTo(end);
        if (overrideEvent.start.isDateOnly())
            range.days = std::max<qint64>(
                LocalTimeResolver::localDay(end, zone_) - LocalTimeResolver::localDay(start, zone_), 0);
        range.nominal = calendarDuration(overrideEvent);
        range.nominalZone = overrideEvent.start.timeZone().value_or(inputs_.defaultZone);
        // A cancelled range is kept, not skipped: it suppresses the instances after its slot and
        // also ends the range before it.
        range.isCancelled = overrideEvent.isCancelled();
        ranges_.append(range);
    }
}

// Removes the ranges whose slot is not an instance of the series, so that they move nothing. This
// touches `ranges_` alone; the override stays in `overrides_`, and emitLeftovers() may still have
// to judge it.
void ICSSeriesExpansion::dropStrayRanges()
{
    if (ranges_.isEmpty())
        return;
    ICSExpansionDeadline& deadline = inputs_.context.deadline();
    QSet<Instant> walked;
    // Whether a slot may be looked up with a walk of its own. That is the way for a rule without
    // COUNT; a counted one gets it only if the joint walk below was capped.
    bool probe = !series_ || !series_->count();
    if (series_ && series_->count() && !deadline.isExpired()) {
        // A counted series is walked once over the span of the slots rather than once per slot.
        std::optional<Instant> from;
        std::optional<Instant> through;
        for (const Range& range : std::as_const(ranges_)) {
            // These slots are decided without the rule, so they must not stretch the span to be
            // walked.
            if (isExcluded(range.slot) || isExtraDateOrStart(range.slot))
                continue;
            from = from ? std::min(*from, range.slot) : range.slot;
            through = through ? std::max(*through, range.slot) : range.slot;
        }
        if (from) {
            const ICSRuleSeries::Starts starts = series_->starts(*from, *through);
            walked = QSet<Instant>(starts.dates.cbegin(), starts.dates.cend());
            // A capped walk may have stopped short of some slots, so their absence from `walked`
            // proves nothing yet.
            probe = starts.capped;
        }
    }

    const auto isInstance = [&](Instant slot) {
        // An excluded instance is no instance: its override neither shows nor moves the later ones.
        if (isExcluded(slot))
            return false;
        if (isExtraDateOrStart(slot))
            return true;
        // Unverifiable: believe an override of a rule that could not be walked.
        if (!series_ || deadline.isExpired())
            return master_.rrule.has_value();
        if (walked.contains(slot))
            return true;
        return probe && seriesStarts(slot, slot).contains(slot);
    };
    const auto stray = std::stable_partition(ranges_.begin(), ranges_.end(),
                                             [&](const Range& range) { return isInstance(range.slot); });
    if (stray != ranges_.end()) {
        ranges_.erase(stray, ranges_.end());
        warnStray();
    }
    // range() does a binary search by slot and gives wrong answers if this order is lost.
    std::stable_sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) { return a.slot < b.slot; });
}

void ICSSeriesExpansion::makeWalkIntervals()
{
    const DateInterval& window = inputs_.window;
    QList<WalkInterval> intervals;
    // An instance that starts before the window can still reach into it, so the walk begins one
    // instance length earlier: for a one-hour event, 3,600,000 ms before the window.
    intervals.append({window.start.addMSecs(-lengthMSecs_ - (nominal_ ? marginMSecs : 0)), window.end});
    for (qsizetype i = 0; i < ranges_.size(); ++i) {
        const Range& range = ranges_[i];
        if (range.isCancelled)
            continue;
        // The slots whose instances, moved by the range, can still reach the window.
        const qint64 shiftMSecs = range.shiftSeconds * 1000;
        // For a whole-day override the length is counted twice, by time and by days. That merely
        // widens the walk, and emit() drops what misses the window.
        const qint64 lengthMSecs = range.lengthMSecs + range.days.value_or(0) * msecsPerDay;
        // With a shift of two hours and a length of one hour, the slots that matter start
        // 7,200,000 + 3,600,000 + 7,200,000 ms, five hours, before the window. Above, the margin
        // and the shift cancel out, and the upper bound is the window's end.
        const Instant reach = window.start.addMSecs(-shiftMSecs - lengthMSecs - marginMSecs);
        const Instant lower = std::max(range.slot, reach);
        Instant upper = window.end.addMSecs(marginMSecs - shiftMSecs);
        // From the next slot on, the next range governs, even if it is a cancelled one.
        if (i + 1 < ranges_.size())
            upper = std::min(upper, ranges_[i + 1].slot);
        // A range whose slots cannot reach the window has its bounds crossed here and adds no
        // interval.
        if (lower <= upper)
            intervals.append({lower, upper});
    }
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const WalkInterval& a, const WalkInterval& b) { return a.lower < b.lower; });
    for (const WalkInterval& interval : std::as_const(intervals)) {
        // Overlapping or touching intervals are joined, so the rule is not walked twice over the
        // same stretch. Comparing with the last one is enough because they are sorted by lower
        // bound.
        if (!walkIntervals_.isEmpty() && interval.lower <= walkIntervals_.last().upper)
            walkIntervals_.last().upper = std::max(walkIntervals_.last().upper, interval.upper);
        else
            walkIntervals_.append(interval);
    }
}

QList<Instant> ICSSeriesExpansion::candidates()
{
    QList<Instant> result;
    // No rule, or one that could not be walked: the master's start stands in for the series.
    if (!series_) {
        if (isWalked(masterStart_))
            result.append(masterStart_);
    } else {
        for (const WalkInterval& interval : std::as_const(walkIntervals_))
            result += seriesStarts(interval.lower, interval.upper);
    }
    const DateInterval& window = inputs_.window;
    for (const Instant date : std::as_const(extraDates_)) {
        // A period can start long before the window and still reach into it.
        const auto periodEnd = periodEnds_.constFind(date);
        if (isWalked(date) || (date <= window.end && periodEnd != periodEnds_.cend() && *periodEnd > window.start))
            result.append(date);
    }
    result.removeIf([this](Instant instant) { return isExcluded(instant); });
    // Sorting brings equal instants together for unique(), as when an RDATE repeats a date of the
    // rule. It also means that the earliest instances go out first if the context fills up.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

bool ICSSeriesExpansion::emitCandidates(const QList<Instant>& candidates)
{
    for (const Instant candidate : candidates) {
        // The false result makes run() skip the leftovers too, as there is no room for them.
        if (inputs_.context.isFull)
            return false;
        if (const auto overrideAt = overrides_.constFind(candidate); overrideAt != overrides_.cend()) {
            // Marked even if the override is cancelled or lies outside the window. Either way the
            // original instance is replaced and must not appear at its old time.
            handled_.insert(candidate);
            if (!event(*overrideAt).isCancelled())
                emitOverride(*overrideAt, candidate);
            continue;
        }
        const Range* covering = range(candidate);
        if (!covering) {
            // A single event that came here because of its EXDATEs or overrides has no original
            // start to report.
            emit(candidate, end(candidate), isRecurring_ ? std::optional(candidate) : std::nullopt, inputs_.master);
            continue;
        }
        if (covering->isCancelled)
            continue;
        // The override's shift and length are applied to the instance. A length in days is laid
        // out in the series zone, a nominal one in the override's own zone, and otherwise the
        // elapsed length stands.
        const Instant start = shifted(candidate, covering->shiftSeconds);
        Instant end = start.addMSecs(covering->lengthMSecs);
        if (covering->days)
            end = ICSDuration{*covering->days, 0}.end(start, zone_);
        else if (covering->nominal)
            end = std::max(start, covering->nominal->end(start, covering->nominalZone));
        // The unmoved instant stays the original start, while the index names the override as the
        // event the occurrence belongs to.
        emit(start, end, candidate, covering->index);
    }
    return true;
}

void ICSSeriesExpansion::emitLeftovers()
{
    // Overrides whose RECURRENCE-ID was not among the generated instances, in order of instant.
    QList<std::pair<Instant, qsizetype>> leftovers;
    for (auto it = overrides_.cbegin(); it != overrides_.cend(); ++it) {
        if (handled_.contains(it.key()))
            continue;
        const ICSEvent& overrideEvent = event(it.value());
        const Instant start = overrideEvent.start.date(inputs_.defaultZone);
        // The override's own times decide, not its slot: an instance may have been moved into the
        // window from a date far outside the walked intervals.
        if (!overrideEvent.isCancelled() && overlaps(start, overrideEvent.endDate(inputs_.defaultZone), inputs_.window))
            leftovers.append({it.key(), it.value()});
    }
    if (leftovers.isEmpty())
        return;

    QSet<Instant> walked;
    if (series_) {
        std::optional<Instant> from;
        Instant through;
        for (const auto& [slot, index] : std::as_const(leftovers)) {
            if (isExcluded(slot) || isExtraDateOrStart(slot))
                continue;
            if (!from)
                from = slot;
            // The leftovers are in slot order, so the last one assigned is the latest.
            through = slot;
        }
        if (from) {
            const QList<Instant> starts = seriesStarts(*from, through);
            walked = QSet<Instant>(starts.cbegin(), starts.cend());
        }
    }
    const auto isInstance = [&](Instant slot) {
        if (isExcluded(slot))
            return false;
        if (isExtraDateOrStart(slot))
            return true;
        if (series_ && !inputs_.context.deadline().isExpired())
            return walked.contains(slot);
        // Unverifiable: believe an override of a rule that could not be walked.
        return master_.rrule.has_value();
    };
    for (const auto& [slot, index] : std::as_const(leftovers)) {
        if (isInstance(slot))
            emitOverride(index, slot);
        else
            warnStray();
    }
}

bool ICSSeriesExpansion::isExcluded(Instant instant) const
{
    // The local day is worked out only if whole days are excluded, which spares most series the
    // zone conversion for each instant.
    return excludedInstants_.contains(instant)
           || (!excludedDays_.isEmpty() && excludedDays_.contains(LocalTimeResolver::localDay(instant, zone_)));
}

bool ICSSeriesExpansion::isExtraDateOrStart(Instant instant) const
{
    return instant == masterStart_ || extraDateSet_.contains(instant);
}

bool ICSSeriesExpansion::isWalked(Instant instant) const
{
    return std::any_of(walkIntervals_.cbegin(), walkIntervals_.cend(), [instant](const WalkInterval& interval) {
        return instant >= interval.lower && instant <= interval.upper;
    });
}

// The first source that applies wins: the period given with an RDATE, then the nominal duration,
// then whole days, then elapsed time. So a one-day DURATION from 09:00 ends at 09:00 the next day,
// even when the clocks change in between.
Instant ICSSeriesExpansion::end(Instant start) const
{
    if (const auto periodEnd = periodEnds_.constFind(start); periodEnd != periodEnds_.cend())
        return *periodEnd;
    if (nominal_)
        return std::max(start, nominal_->end(start, zone_));
    if (days_)
        return ICSDuration{*days_, 0}.end(start, zone_); // whole days on the wall clock
    return start.addMSecs(lengthMSecs_);
}

qint64 ICSSeriesExpansion::wallSeconds(Instant instant) const
{
    // Rounds down, also before 1970: -1500 ms becomes -2 seconds, where plain division would give
    // -1.
    return CivilDate::floorDiv(LocalTimeResolver::wallMSecs(instant, zone_), 1000);
}

Instant ICSSeriesExpansion::shifted(Instant instant, qint64 seconds) const
{
    // Going through the wall clock would drop fractions of a second and could pick the other of
    // two instants that share a reading when clocks go back.
    if (seconds == 0)
        return instant;
    // On the wall clock, so an instance at 09:00 moves to the override's time of day whatever
    // the offset on its own day.
    return LocalTimeResolver::resolve((wallSeconds(instant) + seconds) * 1000, zone_);
}

// Finds the last range whose slot lies strictly before the instant, or null. With slots on the
// 10th and the 20th, the 20th itself still belongs to the first range and the 21st to the second.
// The pointer is good only while `ranges_` is unchanged.
const ICSSeriesExpansion::Range* ICSSeriesExpansion::range(Instant instant) const
{
    const auto next = std::lower_bound(ranges_.cbegin(), ranges_.cend(), instant,
                                       [](const Range& range, Instant value) { return range.slot < value; });
    if (next == ranges_.cbegin())
        return nullptr;
    return &*std::prev(next);
}

// Needs `series_` to be set. A capped walk returns what it found and marks the whole expansion as
// truncated; the log line is left out once the deadline has expired, as the cap is then not the
// likely cause.
QList<Instant> ICSSeriesExpansion::seriesStarts(Instant from, Instant through)
{
    ICSRuleSeries::Starts starts = series_->starts(from, through);
    if (starts.capped) {
        inputs_.context.isTruncated = true;
        if (!inputs_.context.deadline().isExpired())
            logOnce(master_.uid, u"capped", [&] { return ICSOccurrenceExpander::cappedMessage(master_.uid); });
    }
    return std::move(starts.dates);
}

void ICSSeriesExpansion::emitOverride(qsizetype index, Instant originalStart)
{
    const ICSEvent& overrideEvent = event(index);
    const Instant start = overrideEvent.start.date(inputs_.defaultZone);
    emit(start, overrideEvent.endDate(inputs_.defaultZone), originalStart, index);
}

void ICSSeriesExpansion::emit(Instant start, Instant end, std::optional<Instant> originalStart, qsizetype index)
{
    // The last filter for generated instances: the walk intervals are wider than the window on
    // purpose. The all-day flag comes from the event at `index`, so an override may differ from
    // its master in this.
    if (overlaps(start, end, inputs_.window))
        inputs_.context.emit({start, end, originalStart, qint32(index), event(index).start.isDateOnly()},
                             inputs_.output);
}

void ICSSeriesExpansion::warnStray() const
{
    logOnce(master_.uid, u"stray-override",
            [&] { return uidWarning(master_.uid, u": ignoring override whose RECURRENCE-ID is not in the series"); });
}

} // namespace vantory
