#pragma once

#include "LauncherCore/Calendars/CalendarAccess.h"
#include "LauncherCore/Calendars/CalendarDescriptor.h"
#include "LauncherCore/Calendars/CalendarFetchResult.h"
#include "LauncherCore/Calendars/CalendarSourceDescriptor.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vantory {

// A source of meetings: the system calendar store, the calendar-link feeds, or both together.
//
// fetchMeetings returns the meetings of the calendars in `allowedCalendarIDs` (all when empty)
// over at least [start of today - daysBack days, start of today + daysAhead + 1 days). It may
// return more than the filters ask for (the repository filters again) and in any order. Each
// meeting's calendarIdentifier equals the id of its calendar's CalendarDescriptor. The result also
// says which calendars were read through: a calendar skipped or not reachable is not among them,
// and then its meetings are missing without having gone. Nothing throws.
class CalendarProviding {
public:
    virtual ~CalendarProviding() = default;

    virtual QCoro::Task<CalendarAccess> requestAccessIfNeeded() = 0;
    // Synchronous, called on the GUI thread; both describe the same calendars.
    virtual QList<CalendarDescriptor> availableCalendars() = 0;
    virtual QList<CalendarSourceDescriptor> calendarsBySource() = 0;
    virtual QCoro::Task<CalendarFetchResult> fetchMeetings(qint64 daysAhead, qint64 daysBack,
                                                           bool includeEventsWithoutLinks, bool includeMaybeEvents,
                                                           bool includeAllDayEvents,
                                                           QSet<QString> allowedCalendarIDs) = 0;
    // What the provider has in hand now, without waiting on any source: the meetings of each
    // calendar as it last answered (the store's last read of it, a link's last download), for what
    // a fetch with the same arguments would ask. For a snapshot to go on with while a fetch is slow
    // to answer: nothing in it was read now. Nothing when the provider cannot tell (the default).
    virtual QCoro::Task<std::optional<QList<Meeting>>> meetingsInHand(qint64 daysAhead, qint64 daysBack,
                                                                      bool includeEventsWithoutLinks,
                                                                      bool includeMaybeEvents, bool includeAllDayEvents,
                                                                      QSet<QString> allowedCalendarIDs);

    // At quit, before the application's parts go: work the provider runs on threads of its own is
    // cancelled and those threads end, bounded; calls still waiting may outlive the provider, its
    // threads never. Afterwards it reads nothing.
    virtual void stop() { }
};

} // namespace vantory
