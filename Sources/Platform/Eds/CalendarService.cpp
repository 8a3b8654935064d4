#include "Platform/Eds/CalendarService.h"

#include "LauncherCore/Calendars/CalendarAccess.h"
#include "LauncherCore/Calendars/CalendarAccessHelper.h"
#include "LauncherCore/Calendars/CalendarColor.h"
#include "LauncherCore/Calendars/CalendarFetchWindow.h"
#include "LauncherCore/Calendars/SystemCalendarEventMapper.h"
#include "Platform/Eds/EdsCalendarAccessEnvironment.h"
#include "Platform/Eds/EdsEventStore.h"

#include <QtConcurrent>

#include <algorithm>

#include <QCoro/QCoroFuture>

namespace vantory {

CalendarService::CalendarService(std::shared_ptr<EdsEventStore> eventStore, CalendarAccessController* access,
                                 CalendarServiceClock clock)
    : eventStore_(std::move(eventStore)),
      clock_(std::move(clock)),
      access_(access)
{
    if (!access_) {
        ownAccess_ =
            std::make_unique<CalendarAccessController>(std::make_shared<EdsCalendarAccessEnvironment>(eventStore_));
        access_ = ownAccess_.get();
    }
}

CalendarService::~CalendarService() = default;

int CalendarService::authorizationStatus() const
{
    return eventStore_ ? eventStore_->authorizationStatus() : CalendarAuthorizationStatus::restricted;
}

void CalendarService::stop()
{
    if (!eventStore_)
        return;
    eventStore_->stop();
    eventStore_.reset();
}

QCoro::Task<CalendarAccess> CalendarService::requestAccessIfNeeded()
{
    return access_->requestIfNeeded();
}

QList<CalendarDescriptor> CalendarService::availableCalendars()
{
    QList<CalendarDescriptor> result;
    if (!eventStore_)
        return result;
    for (const EdsCalendarSource& source : eventStore_->calendars())
        result.append({source.uid, source.displayName, source.parentDisplayName, CalendarColor::hexText(source.color)});
    return result;
}

QList<CalendarSourceDescriptor> CalendarService::calendarsBySource()
{
    return CalendarSourceDescriptor::grouped(availableCalendars());
}

QList<CalendarDescriptor> CalendarService::calendarsToRead(const QSet<QString>& allowedCalendarIDs)
{
    QList<CalendarDescriptor> calendars = availableCalendars();
    if (!allowedCalendarIDs.isEmpty())
        calendars.removeIf([&](const CalendarDescriptor& c) { return !allowedCalendarIDs.contains(c.id); });
    return calendars;
}

namespace {

QStringList identifiers(const QList<CalendarDescriptor>& calendars)
{
    QStringList ids;
    for (const CalendarDescriptor& calendar : calendars)
        ids.append(calendar.id);
    return ids;
}

// The events become meetings off the GUI thread.
QFuture<QList<Meeting>> mapped(QList<SystemCalendarContents> contents, QList<CalendarDescriptor> calendars,
                               SystemCalendarEventMapper::Filter filter)
{
    return QtConcurrent::run([contents = std::move(contents), calendars = std::move(calendars), filter] {
        return SystemCalendarEventMapper::meetings(contents, calendars, filter);
    });
}

} // namespace

QCoro::Task<CalendarFetchResult> CalendarService::fetchMeetings(qint64 daysAhead, qint64 daysBack,
                                                                bool includeEventsWithoutLinks, bool includeMaybeEvents,
                                                                bool includeAllDayEvents,
                                                                QSet<QString> allowedCalendarIDs)
{
    // Without the store nothing was read: its calendars are not known to be empty.
    if (!eventStore_)
        co_return CalendarFetchResult{};
    if (!CalendarAccessHelper::isAuthorized(authorizationStatus())) {
        // A store that was missing or failed may be there by now; a later refresh reads it.
        eventStore_->retryIfUnavailable();
        co_return CalendarFetchResult{};
    }
    const QTimeZone zone = clock_.timeZone();
    const CalendarFetchWindow window = CalendarFetchWindow::make(clock_.now(), zone, daysAhead, daysBack);
    const QList<CalendarDescriptor> calendars = calendarsToRead(allowedCalendarIDs);
    const QStringList calendarIDs = identifiers(calendars);

    // Nothing of `this` is touched after the first suspension: the service may be gone by then. Nor
    // is the store held while the read runs: it goes with the application whatever still waits.
    const SystemCalendarEventMapper::Filter filter{includeEventsWithoutLinks, includeMaybeEvents, includeAllDayEvents};
    // Awaited futures are named: g++ 12 mishandles temporaries inside a co_await expression.
    const QFuture<EdsReadResult> reading = eventStore_->readEvents(calendarIDs, window, zone);
    const EdsReadResult read = co_await reading;
    // A calendar that did not answer (its deadline, a failure, the stop) was not read; what it gave
    // before still stands.
    CalendarReadCoverage coverage;
    for (const SystemCalendarContents& calendar : read.read)
        coverage.readCalendarIDs.insert(calendar.calendarIdentifier);
    coverage.isComplete = std::all_of(calendarIDs.cbegin(), calendarIDs.cend(),
                                      [&](const QString& id) { return coverage.readCalendarIDs.contains(id); });
    const QFuture<QList<Meeting>> mapping = mapped(read.read + read.lastGiven, calendars, filter);
    QList<Meeting> meetings = co_await mapping;
    co_return CalendarFetchResult{std::move(meetings), std::move(coverage)};
}

QCoro::Task<std::optional<QList<Meeting>>> CalendarService::meetingsInHand(qint64, qint64,
                                                                           bool includeEventsWithoutLinks,
                                                                           bool includeMaybeEvents,
                                                                           bool includeAllDayEvents,
                                                                           QSet<QString> allowedCalendarIDs)
{
    // The store gives each calendar's events as last read, for the window of that read: the
    // repository keeps what lies in the window asked for.
    if (!eventStore_ || !CalendarAccessHelper::isAuthorized(authorizationStatus()))
        co_return QList<Meeting>();
    const QList<CalendarDescriptor> calendars = calendarsToRead(allowedCalendarIDs);
    const QFuture<QList<Meeting>> mapping =
        mapped(eventStore_->eventsInHand(identifiers(calendars)), calendars,
               {includeEventsWithoutLinks, includeMaybeEvents, includeAllDayEvents});
    QList<Meeting> meetings = co_await mapping;
    co_return meetings;
}

} // namespace vantory
