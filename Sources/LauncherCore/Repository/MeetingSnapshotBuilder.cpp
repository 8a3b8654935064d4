#include "LauncherCore/Repository/MeetingSnapshotBuilder.h"

#include "LauncherCore/Meetings/MeetingPhase.h"
#include "LauncherCore/Repository/MeetingDeduplicator.h"
#include "LauncherCore/Repository/MeetingVisibilityFilter.h"
#include "SharedCore/LocalTimeResolver.h"
#include "SharedCore/LocalizedDate.h"

#include <QCollator>
#include <QDate>
#include <QLocale>
#include <QMap>

#include <algorithm>
#include <optional>
#include <vector>

namespace vantory::MeetingSnapshotBuilder {

namespace {

constexpr qint64 secondsPerDay = 86'400;
// Julian day of 1970-01-01, day 0 of LocalTimeResolver's day numbers.
constexpr qint64 epochJulianDay = 2'440'588;

// Where a meeting belongs in time: its own dates, or for an all-day meeting under a zone shift
// the same calendar dates in the display zone. Only membership uses these; meetings keep theirs.
class Placement {
public:
    explicit Placement(const MeetingDayZones& zones) : zones_(zones), shifted_(zones.hasZoneShift()) { }

    Instant start(const Meeting& m) const { return moves(m) ? rebased(m.startDate(), zones_) : m.startDate(); }
    Instant end(const Meeting& m) const { return moves(m) ? rebased(m.endDate(), zones_) : m.endDate(); }
    // The display zone's date at the start, through the shared wall-time rule's cached offsets:
    // a snapshot asks this twice for every meeting.
    QDate day(const Meeting& m) const
    {
        if (!zones_.display.isValid())
            return start(m).toDateTime(zones_.display).date();
        return QDate::fromJulianDay(LocalTimeResolver::localDay(start(m), zones_.display) + epochJulianDay);
    }

private:
    bool moves(const Meeting& m) const { return shifted_ && m.isAllDay(); }

    const MeetingDayZones& zones_;
    bool shifted_;
};

// The user's ignored-title patterns compiled, kept with their answers from one snapshot to the
// next on the same thread: a refresh asks about the titles the last one did, and a search costs
// an ICU matcher of its own. Other patterns compile afresh.
const IgnoredTitlePatterns& ignoredTitlePatterns(const QStringList& patterns)
{
    thread_local QStringList compiledFrom;
    thread_local std::optional<IgnoredTitlePatterns> compiled;
    if (!compiled || compiledFrom != patterns) {
        compiled.emplace(patterns);
        compiledFrom = patterns;
    }
    return *compiled;
}

Instant startOfDay(QDate day, const QTimeZone& zone, Instant fallback)
{
    const QDateTime start = day.startOfDay(zone);
    return start.isValid() ? Instant::fromDateTime(start) : fallback;
}

// One section per day, days ascending; `days` holds each meeting's day, and the meetings come
// ordered by start, so each day's meetings are too.
QList<MeetingSection> makeScheduleSections(const QList<Meeting>& meetings, const QList<QDate>& days,
                                           const QTimeZone& display, const Placement& placement)
{
    QMap<QDate, QList<Meeting>> byDay; // ascending days
    for (qsizetype i = 0; i < meetings.size(); ++i)
        byDay[days[i]].append(meetings[i]);

    const QLocale locale; // read now, so a change of the system's locale shows at the next refresh
    QList<MeetingSection> sections;
    sections.reserve(byDay.size());
    for (auto it = byDay.begin(); it != byDay.end(); ++it) {
        QList<Meeting>& dayMeetings = it.value();
        const Instant date = startOfDay(it.key(), display, placement.start(dayMeetings.first()));
        sections.append({date, LocalizedDate::abbreviated(it.key(), locale), std::move(dayMeetings)});
    }
    return sections;
}

} // namespace

Window window(Instant now, const LauncherSettings& settings, const QTimeZone& display)
{
    const QDate today = now.toDateTime(display).date();
    return {startOfDay(today.addDays(-settings.daysBack), display, now),
            startOfDay(today.addDays(settings.daysAhead + 1), display, now.addSecs(secondsPerDay))};
}

Instant rebased(Instant date, const MeetingDayZones& zones)
{
    const QDateTime there = date.toDateTime(zones.base);
    if (!there.isValid())
        return date;
    // The shared wall-time rule: a time the display zone skips is read with the offset before the
    // gap (so midnight of a day that starts at 01:00 becomes 01:00), a repeated one as the earlier.
    const QTime time(there.time().hour(), there.time().minute(), there.time().second());
    return LocalTimeResolver::resolve(there.date(), time, zones.display);
}

MeetingSnapshot build(const QList<Meeting>& fetched, Instant now, const LauncherSettings& settings,
                      const MeetingDayZones& zones, const MeetingPhaseThresholds& thresholds)
{
    const Placement placement(zones);
    const IgnoredTitlePatterns& ignored = ignoredTitlePatterns(settings.ignoredTitlePatterns);
    const Window range = window(now, settings, zones.display);

    QList<Meeting> meetings;
    meetings.reserve(fetched.size());
    for (const Meeting& fetchedMeeting : fetched) {
        if (!(placement.end(fetchedMeeting) > range.start && placement.start(fetchedMeeting) < range.end))
            continue;
        if (settings.disabledCalendarLinkIDs.contains(fetchedMeeting.calendarIdentifier()))
            continue;
        Meeting m = fetchedMeeting;
        const auto color = settings.calendarColorOverrides.constFind(m.calendarIdentifier());
        if (color != settings.calendarColorOverrides.constEnd())
            m.setCalendarColorHex(*color);
        meetings.append(std::move(m));
    }

    if (settings.mergeDuplicateEvents) {
        QStringList linkOrder;
        for (const CalendarLink& link : settings.calendarLinks)
            linkOrder.append(link.calendarID());
        meetings = MeetingDeduplicator::merge(std::move(meetings), linkOrder, [&](const Meeting& m) {
            return MeetingVisibilityFilter::isShownIgnoringDismissals(m, settings, ignored);
        });
    }

    // The provider was asked for more than the settings want when merging; the event filters cut
    // that back and do not count as hidden. The shown meetings are ordered as pointers, so no
    // meeting is copied until it lands in its list.
    qint64 candidates = 0;
    std::vector<const Meeting*> shown;
    shown.reserve(size_t(meetings.size()));
    for (const Meeting& m : std::as_const(meetings)) {
        if ((m.isAllDay() && !settings.includeAllDayEvents) || (!m.url() && !settings.includeEventsWithoutLinks)
            || (m.isMaybe() && !settings.includeMaybeEvents))
            continue;
        ++candidates;
        if (MeetingVisibilityFilter::isVisible(m, settings, ignored))
            shown.push_back(&m);
    }

    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(shown.begin(), shown.end(), [&collator](const Meeting* a, const Meeting* b) {
        if (a->startDate() != b->startDate())
            return a->startDate() < b->startDate();
        return collator.compare(a->title(), b->title()) < 0;
    });

    MeetingSnapshot snapshot;
    snapshot.hiddenCount = candidates - qint64(shown.size());
    snapshot.generatedAt = now;
    const QDate today = now.toDateTime(zones.display).date();
    QList<Meeting> otherDays;
    QList<QDate> otherDates;
    for (const Meeting* m : shown) {
        // Not started, or only just started: the phases before in progress.
        const bool upcoming = isUpcomingOrCurrent(MeetingPhases::of(*m, now, thresholds));
        if (upcoming && !snapshot.nextMeeting)
            snapshot.nextMeeting = *m;
        if (const QDate day = placement.day(*m); day != today) {
            otherDays.append(*m);
            otherDates.append(day);
        } else if (upcoming) {
            snapshot.todayUpcoming.append(*m);
        } else {
            snapshot.todayPast.append(*m);
        }
    }
    snapshot.scheduleSections = makeScheduleSections(otherDays, otherDates, zones.display, placement);
    if (!snapshot.todayUpcoming.isEmpty()) {
        snapshot.launcherSections = {
            {startOfDay(today, zones.display, now), QStringLiteral("Today"), snapshot.todayUpcoming}};
    } else if (!snapshot.scheduleSections.isEmpty()) {
        snapshot.launcherSections = {snapshot.scheduleSections.first()};
    }
    return snapshot;
}

} // namespace vantory::MeetingSnapshotBuilder
