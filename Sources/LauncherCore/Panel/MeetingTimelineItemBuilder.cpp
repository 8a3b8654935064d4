/*
 * Turns timeline entries into one flat list of headers, meetings, now marker and snap anchor.
 * items() groups the entries by date in a sorted map, walks the map forwards or backwards, and
 * lets one of two helpers sort each day and place its markers. The same order value picks both the
 * walk and the helper, so days and the meetings inside them run the same way.
 */
#include "LauncherCore/Panel/MeetingTimelineItemBuilder.h"

#include "LauncherCore/Panel/MeetingTimelineIdentity.h"
#include "SharedCore/CodePointOrder.h"

#include <QDate>
#include <QDateTime>
#include <QMap>

#include <algorithm>

namespace vantory::MeetingTimelineItemBuilder {

namespace {

// One date's entries, in the order given until a helper sorts them; start feeds the section title
// and the header id.
struct Day {
    Instant start;
    QList<TimelineEntry> entries;
};

Instant startOfDay(QDate date, const QTimeZone& zone, Instant fallback)
{
    // A zone can skip a whole date, as Samoa did with 30 December 2011, and then the start is
    // invalid. An all-day meeting can still land on such a date, because its date comes from
    // another zone.
    const QDateTime start = date.startOfDay(zone);
    return start.isValid() ? Instant::fromDateTime(start) : fallback;
}

// The date the entry is listed under, in the display zone.
QDate dayOf(const Meeting& meeting, const QTimeZone& displayZone, const QTimeZone& allDayZone)
{
    // Midnight on the 5th in Berlin is still the 4th in New York, so reading an all-day start in
    // the display zone could move it a day.
    const QDateTime start = meeting.startDate().toDateTime(meeting.isAllDay() ? allDayZone : displayZone);
    return start.date();
}

void appendEarliestFirst(QList<TimelineItem>& items, QList<TimelineEntry> entries, bool isToday,
                         const std::optional<QString>& anchor, Instant now, const TimelineTitleOrder& titles)
{
    std::stable_sort(entries.begin(), entries.end(), [&titles](const TimelineEntry& a, const TimelineEntry& b) {
        return isOrderedEarliestFirst(a.meeting(), b.meeting(), titles);
    });
    // With now at 10:00, starts at 9:00 and 11:00 put the marker between them; with 11:00 alone
    // there is no marker. A start exactly at now counts as started.
    const bool started = isToday && std::any_of(entries.cbegin(), entries.cend(), [now](const TimelineEntry& e) {
                             return e.meeting().startDate() <= now;
                         });
    bool markerPlaced = false;
    for (TimelineEntry& entry : entries) {
        if (started && !markerPlaced && entry.meeting().startDate() > now) {
            items.append(TimelineItem::nowMarker());
            markerPlaced = true;
        }
        if (anchor && *anchor == entry.id())
            items.append(TimelineItem::snapAnchor());
        items.append(TimelineItem::meeting(std::move(entry)));
    }
    // Every meeting of today has started: the marker closes the day.
    if (started && !markerPlaced)
        items.append(TimelineItem::nowMarker());
}

void appendUpcomingFirst(QList<TimelineItem>& items, QList<TimelineEntry> entries, bool isToday,
                         const std::optional<QString>& anchor, Instant now, const TimelineTitleOrder& titles)
{
    std::stable_sort(entries.begin(), entries.end(), [&titles](const TimelineEntry& a, const TimelineEntry& b) {
        return isOrderedLaterFirst(a.meeting(), b.meeting(), titles);
    });
    // Other days begin as if their marker were placed. Today's goes before the first started
    // meeting: at 10:00, starts at 11:00 and 9:00 give 11:00, marker, 9:00. If all are still to
    // come, none is added.
    bool markerPlaced = !isToday;
    for (TimelineEntry& entry : entries) {
        if (!markerPlaced && entry.meeting().startDate() <= now) {
            items.append(TimelineItem::nowMarker());
            markerPlaced = true;
        }
        // Compared before the entry is moved into its item, because the anchor is appended only
        // after that.
        const bool anchored = anchor && *anchor == entry.id();
        items.append(TimelineItem::meeting(std::move(entry)));
        if (anchored)
            items.append(TimelineItem::snapAnchor());
    }
}

} // namespace

bool isOrderedLaterFirst(const Meeting& a, const Meeting& b, const TimelineTitleOrder& titles)
{
    // Each criterion counts only when those before it tie. Starts and ends descend while titles
    // and ids ascend, and full equality gives false, as sorting requires.
    if (a.startDate() != b.startDate())
        return a.startDate() > b.startDate();
    if (a.endDate() != b.endDate())
        return a.endDate() > b.endDate();
    if (const int byTitle = titles.compare(a.title(), b.title()); byTitle != 0)
        return byTitle < 0;
    return CodePointOrder::less(a.id(), b.id());
}

bool isOrderedLaterFirst(const Meeting& a, const Meeting& b)
{
    return isOrderedLaterFirst(a, b, TimelineTitleOrder());
}

bool isOrderedEarliestFirst(const Meeting& a, const Meeting& b, const TimelineTitleOrder& titles)
{
    if (a.startDate() != b.startDate())
        return a.startDate() < b.startDate();
    // Starts are equal here, so the end decides next: 9:00 to 10:00 comes ahead of 9:00 to 9:30.
    return isOrderedLaterFirst(a, b, titles);
}

QList<TimelineItem> items(const QList<TimelineEntry>& entries, MeetingListOrder order,
                          const std::optional<QString>& anchorOccurrenceID, const QTimeZone& displayZone, Instant now,
                          const std::function<QString(Instant dayStart)>& sectionTitle, const QTimeZone& allDayZone)
{
    QMap<QDate, Day> days; // ascending dates
    for (const TimelineEntry& entry : entries) {
        const QDate date = dayOf(entry.meeting(), displayZone, allDayZone);
        auto it = days.find(date);
        if (it == days.end())
            it = days.insert(date, Day{startOfDay(date, displayZone, entry.meeting().startDate()), {}});
        it->entries.append(entry);
    }

    const QDate today = now.toDateTime(displayZone).date();
    const TimelineTitleOrder titles;
    QList<TimelineItem> items;
    items.reserve(entries.size() + 2 * days.size() + 2);
    // Moves the day's entries out, so each day can be appended only once.
    const auto appendDay = [&](QDate date, Day& day) {
        items.append(TimelineItem::header(sectionTitle(day.start), MeetingTimelineIdentity::headerID(day.start)));
        const bool isToday = date == today;
        if (order == MeetingListOrder::earliestFirst)
            appendEarliestFirst(items, std::move(day.entries), isToday, anchorOccurrenceID, now, titles);
        else
            appendUpcomingFirst(items, std::move(day.entries), isToday, anchorOccurrenceID, now, titles);
    };
    if (order == MeetingListOrder::earliestFirst) {
        for (auto it = days.begin(); it != days.end(); ++it)
            appendDay(it.key(), it.value());
    } else {
        // Steps back before each use, since end() holds no day; with no days the loop does not
        // run.
        for (auto it = days.end(); it != days.begin();) {
            --it;
            appendDay(it.key(), it.value());
        }
    }
    return items;
}

} // namespace vantory::MeetingTimelineItemBuilder
