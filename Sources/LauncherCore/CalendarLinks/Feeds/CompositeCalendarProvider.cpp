/*
 * Answers each calendar question from two sources, with the system calendars first and the
 * calendar links after them. The plain lists are simply joined, while the access question goes to
 * the system source alone. The coroutines copy the shared pointers they need into locals before
 * they first wait and use only those afterwards, not the members. A fetch waits for the two
 * sources one after the other, whereas meetingsInHand asks both before it waits for either.
 */
#include "LauncherCore/CalendarLinks/Feeds/CompositeCalendarProvider.h"

#include "LauncherCore/CalendarLinks/Feeds/ICSCalendarService.h"

namespace vantory {

CompositeCalendarProvider::CompositeCalendarProvider(std::shared_ptr<CalendarProviding> system,
                                                     std::shared_ptr<ICSCalendarService> links)
    : system_(std::move(system)),
      links_(std::move(links))
{
}

QCoro::Task<CalendarAccess> CompositeCalendarProvider::requestAccessIfNeeded()
{
    // The coroutine holds its own reference, so the source stays alive during the wait even if
    // this provider is destroyed meanwhile.
    const std::shared_ptr<CalendarProviding> system = system_;
    QCoro::Task<CalendarAccess> asking = system->requestAccessIfNeeded();
    const CalendarAccess access = co_await asking;
    co_return access;
}

QList<CalendarDescriptor> CompositeCalendarProvider::availableCalendars()
{
    return system_->availableCalendars() + links_->availableCalendars();
}

QList<CalendarSourceDescriptor> CompositeCalendarProvider::calendarsBySource()
{
    return system_->calendarsBySource() + links_->calendarsBySource();
}

QCoro::Task<CalendarFetchResult> CompositeCalendarProvider::fetchMeetings(qint64 daysAhead, qint64 daysBack,
                                                                          bool includeEventsWithoutLinks,
                                                                          bool includeMaybeEvents,
                                                                          bool includeAllDayEvents,
                                                                          QSet<QString> allowedCalendarIDs)
{
    // Both pointers are copied now because the links are used only after the first wait, when
    // reading links_ would need this provider to be still alive.
    const std::shared_ptr<CalendarProviding> system = system_;
    const std::shared_ptr<ICSCalendarService> links = links_;
    QCoro::Task<CalendarFetchResult> systemPart = system->fetchMeetings(
        daysAhead, daysBack, includeEventsWithoutLinks, includeMaybeEvents, includeAllDayEvents, allowedCalendarIDs);
    CalendarFetchResult result = co_await systemPart;
    // The links are read once the system part is in, not beside it: their part answers at once from
    // what the feed store has ready, while the system part may take seconds, in which a link can be
    // downloaded anew and the meetings in hand shown with it. Read at the start, the fetch would
    // then bring back the link's older meetings.
    QCoro::Task<CalendarFetchResult> linkPart = links->fetchMeetings(daysAhead, daysBack, includeEventsWithoutLinks,
                                                                     includeMaybeEvents, includeAllDayEvents, {});
    const CalendarFetchResult linked = co_await linkPart;
    // The system part's result is the base, and the link meetings go behind its own without any
    // test for duplicates. The coverage is combined too, so that it speaks for both parts and not
    // for the system calendars alone.
    result.meetings += linked.meetings;
    result.coverage = result.coverage.combinedWith(linked.coverage);
    co_return result;
}

QCoro::Task<std::optional<QList<Meeting>>> CompositeCalendarProvider::meetingsInHand(qint64 daysAhead, qint64 daysBack,
                                                                                     bool includeEventsWithoutLinks,
                                                                                     bool includeMaybeEvents,
                                                                                     bool includeAllDayEvents,
                                                                                     QSet<QString> allowedCalendarIDs)
{
    const std::shared_ptr<CalendarProviding> system = system_;
    const std::shared_ptr<ICSCalendarService> links = links_;
    QCoro::Task<std::optional<QList<Meeting>>> systemPart = system->meetingsInHand(
        daysAhead, daysBack, includeEventsWithoutLinks, includeMaybeEvents, includeAllDayEvents, allowedCalendarIDs);
    // The caller's allowed calendars go to the system part only; the links get an empty set, as in
    // fetchMeetings.
    QCoro::Task<std::optional<QList<Meeting>>> linkPart = links->meetingsInHand(
        daysAhead, daysBack, includeEventsWithoutLinks, includeMaybeEvents, includeAllDayEvents, {});
    std::optional<QList<Meeting>> result = co_await systemPart;
    const std::optional<QList<Meeting>> linked = co_await linkPart;
    // The two parts are not treated alike. Three system meetings and no answer from the links give
    // those three, but no answer from the system part gives nothing, even when the links have
    // meetings.
    if (!result)
        co_return std::nullopt;
    *result += linked.value_or(QList<Meeting>());
    co_return result;
}

} // namespace vantory
