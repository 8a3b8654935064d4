#pragma once

#include "LauncherCore/Calendars/CalendarAccessController.h"
#include "LauncherCore/Calendars/CalendarProviding.h"
#include "SettingsCore/Record/GeneralSettings.h"
#include "SharedCore/Instant.h"

#include <QTimeZone>

#include <functional>
#include <memory>

namespace vantory {

class EdsEventStore;

// Where the service reads the current time and the user's zone at each fetch: the system's, or
// fixed ones in tests.
struct CalendarServiceClock {
    std::function<Instant()> now = &Instant::now;
    std::function<QTimeZone()> timeZone = &currentSystemTimeZone;
};

// The meetings of the system calendar store (Evolution Data Server). Calendars are the registry's
// calendar sources; events are read off the GUI thread and mapped to meetings with their join
// links. Change notifications come from the store's `storeChanged`.
class CalendarService final : public CalendarProviding {
public:
    // The service owns the store; an access environment (the given controller's, or the one the
    // service makes without one) only refers to it.
    explicit CalendarService(std::shared_ptr<EdsEventStore> eventStore, CalendarAccessController* access = nullptr,
                             CalendarServiceClock clock = {});
    ~CalendarService() override;

    // Null once stopped.
    const std::shared_ptr<EdsEventStore>& eventStore() const { return eventStore_; }
    CalendarAccessController* access() const { return access_; }
    // The store's raw status (see CalendarAuthorizationStatus).
    int authorizationStatus() const;

    QCoro::Task<CalendarAccess> requestAccessIfNeeded() override;
    QList<CalendarDescriptor> availableCalendars() override;
    QList<CalendarSourceDescriptor> calendarsBySource() override;
    QCoro::Task<CalendarFetchResult> fetchMeetings(qint64 daysAhead, qint64 daysBack, bool includeEventsWithoutLinks,
                                                   bool includeMaybeEvents, bool includeAllDayEvents,
                                                   QSet<QString> allowedCalendarIDs) override;
    // What each calendar gave at its last read that answered, asking the store nothing.
    QCoro::Task<std::optional<QList<Meeting>>> meetingsInHand(qint64 daysAhead, qint64 daysBack,
                                                              bool includeEventsWithoutLinks, bool includeMaybeEvents,
                                                              bool includeAllDayEvents,
                                                              QSet<QString> allowedCalendarIDs) override;
    // Stops the store and lets go of it, so that it goes then: a fetch still waiting holds the
    // service (a refresh holds its provider), never the store, and an access request still waiting
    // holds the access environment, which does not own it.
    void stop() override;

private:
    // The store's calendars among the allowed ones (all when none is named).
    QList<CalendarDescriptor> calendarsToRead(const QSet<QString>& allowedCalendarIDs);

    std::shared_ptr<EdsEventStore> eventStore_;
    CalendarServiceClock clock_;
    std::unique_ptr<CalendarAccessController> ownAccess_;
    CalendarAccessController* access_;
};

} // namespace vantory
