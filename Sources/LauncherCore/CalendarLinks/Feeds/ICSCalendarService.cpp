/*
 * Presents calendar links as calendars and turns their prepared feed occurrences into meetings.
 * The link list, zone and time come from injected functions called on each use, so changed
 * settings show up in the next call. A fetch turns day counts into one window, asks the feed store
 * about each allowed link in turn, and maps what is ready while recording in the coverage which
 * links were read. The in-hand variant runs the same fetch and keeps just the meetings.
 */
#include "LauncherCore/CalendarLinks/Feeds/ICSCalendarService.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "LauncherCore/CalendarLinks/Mapping/ICSMeetingMapper.h"

#include <QDate>
#include <QDateTime>

namespace vantory {

ICSCalendarService::ICSCalendarService(std::shared_ptr<CalendarLinkFeedStore> store, LinksFunction links,
                                       ZoneFunction zone, NowFunction now)
    : store_(std::move(store)),
      links_(std::move(links)),
      zone_(std::move(zone)),
      now_(std::move(now))
{
}

QCoro::Task<CalendarAccess> ICSCalendarService::requestAccessIfNeeded()
{
    co_return CalendarAccess::granted;
}

QList<CalendarDescriptor> ICSCalendarService::availableCalendars()
{
    QList<CalendarDescriptor> calendars;
    for (const CalendarLink& link : links_())
        calendars.append(
            {link.calendarID(), link.name, QString::fromUtf16(sourceTitle), QString::fromUtf16(calendarColorHex)});
    return calendars;
}

QList<CalendarSourceDescriptor> ICSCalendarService::calendarsBySource()
{
    QList<CalendarDescriptor> calendars = availableCalendars();
    if (calendars.isEmpty())
        return {};
    return {CalendarSourceDescriptor{QString::fromUtf16(sourceTitle), std::move(calendars)}};
}

QCoro::Task<CalendarFetchResult> ICSCalendarService::fetchMeetings(qint64 daysAhead, qint64 daysBack,
                                                                   bool includeEventsWithoutLinks,
                                                                   bool includeMaybeEvents, bool includeAllDayEvents,
                                                                   QSet<QString> allowedCalendarIDs)
{
    // Copied before the first wait: a fetch may outlive the call that started it.
    const std::shared_ptr<CalendarLinkFeedStore> store = store_;
    // Time and zone are read once, so both window edges and every link's query share the same day
    // and zone.
    const Instant now = now_();
    const QTimeZone zone = zone_();
    const QDate today = now.toDateTime(zone).date();
    // Calendar days, so a daylight-saving change inside the window moves nothing.
    const QDateTime first = today.addDays(-daysBack).startOfDay(zone);
    // The extra day makes the last day count in full: on the 10th, one day back and two ahead run
    // from the 9th at midnight to the 13th at midnight.
    const QDateTime afterLast = today.addDays(daysAhead + 1).startOfDay(zone);
    const Instant start = first.isValid() ? Instant::fromDateTime(first) : now;
    const Instant end = afterLast.isValid() ? Instant::fromDateTime(afterLast) : now.addSecs(86400);
    // Complete until a link has nothing ready: not downloaded yet, or its download or parse failed.
    CalendarFetchResult result{{}, CalendarReadCoverage::everything()};
    // A negative count can empty the window: with daysBack 0 and daysAhead -1 both edges are
    // today's start, and no link is asked.
    if (end <= start)
        co_return CalendarFetchResult{};
    const DateInterval window{start, end};
    // Last use of a member; the loop works on locals and parameters held by the coroutine.
    const QList<CalendarLink> links = links_();
    for (const CalendarLink& link : links) {
        // An empty set admits every link. A link skipped here leaves the coverage complete but is
        // not listed as read.
        if (!allowedCalendarIDs.isEmpty() && !allowedCalendarIDs.contains(link.calendarID()))
            continue;
        QCoro::Task<std::optional<FeedOccurrences>> asking =
            store->readyOccurrences(link.id, window, zone, link.ownerEmail);
        const std::optional<FeedOccurrences> ready = co_await asking;
        if (!ready) {
            result.coverage.isComplete = false;
            continue;
        }
        // Recorded even when no meeting results, so a link that was read and is empty differs from
        // one not ready.
        result.coverage.readCalendarIDs.insert(link.calendarID());
        result.meetings += ICSMeetingMapper::meetings(
            ready->occurrences, {link.calendarID(), link.name, link.ownerEmail}, ready->calendarName,
            includeEventsWithoutLinks, includeMaybeEvents, includeAllDayEvents);
    }
    co_return result;
}

QCoro::Task<std::optional<QList<Meeting>>> ICSCalendarService::meetingsInHand(qint64 daysAhead, qint64 daysBack,
                                                                              bool includeEventsWithoutLinks,
                                                                              bool includeMaybeEvents,
                                                                              bool includeAllDayEvents,
                                                                              QSet<QString> allowedCalendarIDs)
{
    QCoro::Task<CalendarFetchResult> fetching =
        fetchMeetings(daysAhead, daysBack, includeEventsWithoutLinks, includeMaybeEvents, includeAllDayEvents,
                      std::move(allowedCalendarIDs));
    // The coverage is dropped here, and the optional is filled even when the list is empty.
    CalendarFetchResult fetched = co_await fetching;
    co_return std::optional<QList<Meeting>>(std::move(fetched.meetings));
}

} // namespace vantory
