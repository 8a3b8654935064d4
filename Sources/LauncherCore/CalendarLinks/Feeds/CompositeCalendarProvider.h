#pragma once

#include "LauncherCore/Calendars/CalendarProviding.h"

#include <memory>

namespace vantory {

class ICSCalendarService;

// The one meeting source the application sees: the system calendars and the calendar links. The
// access state is the system calendars' alone. A fetch reads the links once the system calendars
// have answered, so that it never gives older link meetings than the meetings in hand gave while
// it waited; the system meetings come first, and links are never limited by the allowed calendars
// (whether a link counts is decided by the link list itself). Merging is the repository's.
class CompositeCalendarProvider final : public CalendarProviding {
public:
    CompositeCalendarProvider(std::shared_ptr<CalendarProviding> system, std::shared_ptr<ICSCalendarService> links);

    QCoro::Task<CalendarAccess> requestAccessIfNeeded() override;
    QList<CalendarDescriptor> availableCalendars() override;
    QList<CalendarSourceDescriptor> calendarsBySource() override;
    QCoro::Task<CalendarFetchResult> fetchMeetings(qint64 daysAhead, qint64 daysBack, bool includeEventsWithoutLinks,
                                                   bool includeMaybeEvents, bool includeAllDayEvents,
                                                   QSet<QString> allowedCalendarIDs) override;
    // The system part's and then the links', as a fetch gives them; nothing when the system part
    // cannot tell, since a list without its meetings would look as if they had gone.
    QCoro::Task<std::optional<QList<Meeting>>> meetingsInHand(qint64 daysAhead, qint64 daysBack,
                                                              bool includeEventsWithoutLinks, bool includeMaybeEvents,
                                                              bool includeAllDayEvents,
                                                              QSet<QString> allowedCalendarIDs) override;

private:
    std::shared_ptr<CalendarProviding> system_;
    std::shared_ptr<ICSCalendarService> links_;
};

} // namespace vantory
