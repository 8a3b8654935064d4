/*
 * Reduces a VTIMEZONE to two yearly changes, and turns both these rules and the platform's zones
 * into pairs of instants that can be compared. On the calendar side, `read` picks the STANDARD and
 * DAYLIGHT children in force in a year, and `transitions` places each onset by civil-date
 * arithmetic. On the platform side, the static `transitions` walks a QTimeZone's own change
 * records across the same year. A child or zone outside the expected shape yields nothing rather
 * than an approximation. The only shared state is the candidate zone list, built on first use.
 */
#include "LauncherCore/CalendarLinks/Zones/ICSZoneRules.h"

#include "LauncherCore/CalendarLinks/Values/ICSRecurrenceRule.h"
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneResolver.h"
#include "LauncherCore/CalendarLinks/Zones/ICSWindowsZones.h"
#include "LauncherCore/CalendarLinks/Zones/ICSZoneIdentifier.h"
#include "SharedCore/AsciiDigits.h"
#include "SharedCore/CivilDate.h"
#include "SharedCore/WhiteSpace.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <limits>

namespace vantory {

namespace {

constexpr qint64 secondsPerDay = 86'400;

Instant midnightUtc(int year, int month, int day)
{
    return Instant::fromSecsSinceEpoch(CivilDate::daysFromCivil(year, month, day) * secondsPerDay);
}

// The year a rule's UNTIL falls in: UTC for an instant, as written otherwise.
qint64 yearOf(const ICSDateTime& value)
{
    if (value.kind() == ICSDateTime::Kind::utc)
        return CivilDate::civilFromDays(CivilDate::dayOfWallMSecs(value.instant().msecsSinceEpoch())).year;
    return value.components().year;
}

// One STANDARD or DAYLIGHT child read for matching.
struct Observance {
    // Both years are inclusive. A start year of 0 means DTSTART's year could not be read, so the
    // child counts as long since started.
    qint64 startYear = 0;
    qint64 lastYear = 0;
    ICSZoneRules::Onset onset;
    int offsetTo = 0;
};

// Accepts rules such as FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU, which name at most one day a year and
// therefore fit a single Onset.
bool hasPlainYearlyShape(const ICSRecurrenceRule& rule)
{
    if (rule.frequency != ICSRecurrenceRule::Frequency::yearly || rule.interval != 1 || rule.unsupportedPartCount != 0)
        return false;
    if (rule.byMonth.size() != 1 || rule.byDay.size() != 1 || !rule.byMonthDay.isEmpty() || !rule.bySetPos.isEmpty())
        return false;
    // A weekday without a number would mean every such weekday of the month. No month holds more
    // than five of one weekday, hence the bounds.
    const std::optional<int> ordinal = rule.byDay.first().ordinal;
    return ordinal && *ordinal != 0 && *ordinal >= -5 && *ordinal <= 5;
}

// A child with a one-time change (no RRULE) or any other rule shape takes no part.
std::optional<Observance> readObservance(const ICSComponent& child)
{
    const ICSProperty* rrule = child.first(u"RRULE");
    if (!rrule)
        return std::nullopt;
    const std::optional<ICSRecurrenceRule> rule = ICSRecurrenceRule::parse(rrule->value);
    if (!rule || !hasPlainYearlyShape(*rule))
        return std::nullopt;
    // Both offsets are required: the onset's time is wall time before the change, so TZOFFSETFROM
    // turns it into UTC, while TZOFFSETTO is the offset that results.
    const ICSProperty* from = child.first(u"TZOFFSETFROM");
    const ICSProperty* to = child.first(u"TZOFFSETTO");
    const std::optional<int> offsetFrom = from ? ICSTimeZoneResolver::parseOffset(from->value) : std::nullopt;
    const std::optional<int> offsetTo = to ? ICSTimeZoneResolver::parseOffset(to->value) : std::nullopt;
    if (!offsetFrom || !offsetTo)
        return std::nullopt;
    const ICSProperty* dtstart = child.first(u"DTSTART");
    if (!dtstart)
        return std::nullopt;
    const QString start = WhiteSpace::trimmedHorizontalSpace(dtstart->value);
    int time = 0;
    // 20070311T020000 has its hours at 9, minutes at 11 and seconds at 13, giving 7200. A start
    // without a time part leaves the change at midnight, but one with unreadable time digits
    // rejects the child.
    if (start.size() >= 15 && start[8] == u'T') {
        const std::optional<int> hours = AsciiDigits::field(start, 9, 2);
        const std::optional<int> minutes = AsciiDigits::field(start, 11, 2);
        const std::optional<int> seconds = AsciiDigits::field(start, 13, 2);
        if (!hours || !minutes || !seconds)
            return std::nullopt;
        time = *hours * 3600 + *minutes * 60 + *seconds;
    }

    Observance observance;
    observance.startYear = AsciiDigits::field(start, 0, 4).value_or(0);
    observance.lastYear = rule->until ? yearOf(*rule->until) : std::numeric_limits<qint64>::max();
    // COUNT includes the first occurrence, so a start in 2007 with COUNT=3 ends in 2009. When
    // UNTIL is present too, the earlier end wins.
    if (rule->count)
        observance.lastYear = std::min(observance.lastYear, observance.startYear + *rule->count - 1);
    const ICSWeekdayNum day = rule->byDay.first();
    observance.onset = {rule->byMonth.first(), day.weekday, *day.ordinal, time, *offsetFrom};
    observance.offsetTo = *offsetTo;
    return observance;
}

// Of the children with this name in force in `year`, the one that started last (the later in the
// file among equals).
std::optional<Observance> observanceInForce(const ICSComponent& vtimezone, QStringView name, int year)
{
    std::optional<Observance> chosen;
    for (const ICSComponent& child : vtimezone.children) {
        if (child.name != name)
            continue;
        const std::optional<Observance> observance = readObservance(child);
        // An unreadable child is passed over like one outside its years, so it does not stop a
        // sibling from being chosen.
        if (!observance || observance->startYear > year || observance->lastYear < year)
            continue;
        if (!chosen || observance->startYear >= chosen->startYear)
            chosen = observance;
    }
    return chosen;
}

} // namespace

std::optional<Instant> ICSZoneRules::Onset::instant(int year) const
{
    // Rejects out-of-range fields before any date arithmetic; an ordinal of 0 belongs to neither
    // branch below.
    if (month < 1 || month > 12 || ordinal == 0 || ordinal < -5 || ordinal > 5)
        return std::nullopt;
    const qint64 firstDay = CivilDate::daysFromCivil(year, month, 1);
    const int length = CivilDate::daysInMonth(year, month);
    const int firstWeekday = CivilDate::weekday(firstDay);
    int day;
    if (ordinal > 0) {
        // Steps from the 1st to the first matching weekday, then on by whole weeks. For the second
        // Sunday of March 2024 the 1st is a Friday (6), so (1 - 6 + 7) % 7 + 1 + 7 gives the 10th.
        day = (weekday - firstWeekday + 7) % 7 + 1 + (ordinal - 1) * 7;
    } else {
        const int lastWeekday = CivilDate::weekday(firstDay + length - 1);
        // Steps back from the month's last day to the last matching weekday; -1 keeps that day and
        // -2 goes one week earlier. March 2024 ends on a Sunday, so its last Sunday is 31 - 0 =
        // 31.
        const int lastMatching = length - (lastWeekday - weekday + 7) % 7;
        day = lastMatching + (ordinal + 1) * 7;
    }
    // A fifth weekday that the month lacks lands outside it and must not spill into a neighbouring
    // month.
    if (day < 1 || day > length)
        return std::nullopt;
    // Subtracting the earlier offset converts wall time to UTC: 02:00 at an offset of 3600 is
    // 01:00 UTC.
    return Instant::fromSecsSinceEpoch((firstDay + day - 1) * secondsPerDay + time - offsetFrom);
}

std::optional<ICSZoneRules> ICSZoneRules::read(const ICSComponent& vtimezone, int year)
{
    const std::optional<Observance> standard = observanceInForce(vtimezone, u"STANDARD", year);
    const std::optional<Observance> daylight = observanceInForce(vtimezone, u"DAYLIGHT", year);
    if (!standard || !daylight || standard->offsetTo == daylight->offsetTo)
        return std::nullopt;
    return ICSZoneRules{standard->offsetTo, daylight->offsetTo, standard->onset, daylight->onset, year};
}

std::optional<ICSZoneRules::Transitions> ICSZoneRules::transitions(int inYear) const
{
    // The onsets are applied to `inYear` as they stand; only `read` checks which years an
    // observance covers.
    const std::optional<Instant> daylightStart = daylight.instant(inYear);
    const std::optional<Instant> standardStart = standard.instant(inYear);
    if (!daylightStart || !standardStart)
        return std::nullopt;
    return Transitions{inYear, *daylightStart, *standardStart};
}

std::optional<ICSZoneRules::Transitions> ICSZoneRules::transitions(const QTimeZone& zone, int year)
{
    const QList<Instant> probes = probeDates(year);
    if (probes.isEmpty())
        return std::nullopt;
    const Instant end = probes.last();
    QDateTime cursor = probes.first().toUtc();
    QTimeZone::OffsetData before = zone.offsetData(cursor);
    QList<Instant> kept;
    // Qt also reports records where only the abbreviation changes; those are stepped over, and
    // the step count stays bounded whatever the zone data holds.
    for (int step = 0; step < 16 && kept.size() < 3; ++step) {
        // The search is strictly after the cursor, so each pass must move forward; an invalid or
        // non-advancing record ends the walk.
        const QTimeZone::OffsetData next = zone.nextTransition(cursor);
        if (!next.atUtc.isValid() || next.atUtc <= cursor)
            break;
        const Instant at = Instant::fromDateTime(next.atUtc);
        if (at >= end)
            break;
        cursor = next.atUtc;
        // A change in the daylight share counts even when the total offset stays the same.
        // `before` moves on only with kept records, so each one is compared with the last real
        // change.
        if (next.offsetFromUtc == before.offsetFromUtc && next.daylightTimeOffset == before.daylightTimeOffset)
            continue;
        before = next;
        kept.append(at);
    }
    // The loop collects up to three changes so that a year with more than two is told apart from
    // one with exactly two.
    if (kept.size() != 2)
        return std::nullopt;
    const Instant first = kept[0];
    const Instant second = kept[1];
    // The offsets are sampled one second after each change. A zone going to 7200 in March and 3600
    // in October has daylight first; a southern zone, whose later change raises the offset, takes
    // the swapped order below.
    if (offsetAt(zone, second.addSecs(1)) < offsetAt(zone, first.addSecs(1)))
        return Transitions{year, first, second};
    return Transitions{year, second, first};
}

QList<Instant> ICSZoneRules::probeDates(int year)
{
    // The order matters: `transitions` for a platform zone takes the first and last entries as the
    // bounds of its year.
    return {midnightUtc(year, 1, 1), midnightUtc(year, 1, 15), midnightUtc(year, 7, 15), midnightUtc(year + 1, 1, 1)};
}

const QList<QTimeZone>& ICSZoneRules::candidateZones()
{
    static const QList<QTimeZone> zones = [] {
        QStringList windowsTargets;
        QSet<QString> seen;
        for (const ICSWindowsZoneRow& row : icsWindowsZoneRows()) {
            const QString id = row.zoneIdentifier.toString();
            // `seen` is shared by both loops, so a zone that several Windows names map to appears
            // once and is not repeated among the others.
            if (!seen.contains(id)) {
                seen.insert(id);
                windowsTargets.append(id);
            }
        }
        QStringList others;
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
            const QString name = QString::fromLatin1(id);
            if (!seen.contains(name)) {
                seen.insert(name);
                others.append(name);
            }
        }
        windowsTargets.sort();
        others.sort();
        QList<QTimeZone> ordered;
        // The table's targets must exist as files here (Qt does not list some of them); the
        // platform's own names need no such check.
        for (const QString& id : windowsTargets) {
            if (const std::optional<QTimeZone> zone = ICSZoneIdentifier::platformZone(id))
                ordered.append(*zone);
        }
        for (const QString& id : others) {
            const QTimeZone zone(id.toLatin1());
            if (zone.isValid())
                ordered.append(zone);
        }
        return ordered;
    }();
    return zones;
}

int ICSZoneRules::offsetAt(const QTimeZone& zone, Instant instant)
{
    return zone.offsetFromUtc(instant.toUtc());
}

} // namespace vantory
