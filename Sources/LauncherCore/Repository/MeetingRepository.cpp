/*
 * Asks the calendar provider for meetings and has MeetingSnapshotBuilder turn them into a snapshot
 * on a worker thread. Both public calls first freeze the settings into a Request, then await the
 * provider, then pass the result to built. They differ in the source: snapshot fetches and stamps
 * the time of reading, while snapshotInHand takes what the provider already holds and may return
 * nothing.
 */
#include "LauncherCore/Repository/MeetingRepository.h"

#include "LauncherCore/Repository/MeetingSnapshotBuilder.h"
#include "SettingsCore/Record/GeneralSettings.h"

#include <QCoro/QCoroFuture>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace vantory {

MeetingRepository::MeetingRepository(std::shared_ptr<CalendarProviding> calendarProvider,
                                     std::optional<QTimeZone> calendar, MeetingPhaseThresholds thresholds)
    : calendarProvider_(std::move(calendarProvider)),
      fixedCalendar_(std::move(calendar)),
      thresholds_(thresholds),
      executor_(std::make_shared<QThreadPool>())
{
    // One thread also lets the builder's thread_local title patterns be reused from one snapshot
    // to the next while that worker lives.
    executor_->setMaxThreadCount(1);
}

MeetingRepository::~MeetingRepository() = default;

// Copied whole: a call still running when the repository goes away touches nothing of it.
struct MeetingRepository::Request {
    std::shared_ptr<CalendarProviding> provider;
    std::shared_ptr<QThreadPool> executor;
    MeetingPhaseThresholds thresholds;
    MeetingDayZones zones;
    // Both day counts include the zone-shift margin, so they can be wider than the settings' own;
    // the builder cuts back to the settings' window.
    qint64 daysAhead = 0;
    qint64 daysBack = 0;
    bool includeEventsWithoutLinks = false;
    bool includeMaybeEvents = false;
    bool includeAllDayEvents = false;
    QSet<QString> allowedCalendarIDs;
};

MeetingRepository::Request MeetingRepository::request(const LauncherSettings& settings) const
{
    const QTimeZone base = fixedCalendar_.value_or(currentSystemTimeZone());
    // Without a time zone in the settings, display equals base, so there is no zone shift and no
    // margin.
    const MeetingDayZones zones{base, settings.timeZone.value_or(base)};
    // Under a zone shift an all-day event's date can lie a day or two outside the window as the
    // provider counts it; the margin never raises the look-back past its maximum, nor lowers it.
    const qint64 margin = zones.hasZoneShift() ? MeetingSnapshotBuilder::zoneShiftMarginDays : 0;
    // With a margin of 2, a look-back of 13 becomes min(15, 14) = 14, while one of 20 stays 20
    // because the outer max keeps the user's larger value. With no margin the value is unchanged.
    const qint64 daysBack =
        std::max(settings.daysBack, std::min(settings.daysBack + margin, MeetingSnapshotBuilder::maximumFetchDaysBack));
    // Copies without a link or marked maybe still take part in the merge; the event filters drop
    // them afterwards.
    return Request{
        .provider = calendarProvider_,
        .executor = executor_,
        .thresholds = thresholds_,
        .zones = zones,
        .daysAhead = settings.daysAhead + margin,
        .daysBack = daysBack,
        .includeEventsWithoutLinks = settings.includeEventsWithoutLinks || settings.mergeDuplicateEvents,
        .includeMaybeEvents = settings.includeMaybeEvents || settings.mergeDuplicateEvents,
        .includeAllDayEvents = settings.includeAllDayEvents,
        .allowedCalendarIDs = settings.allowedCalendarIDs,
    };
}

// Static, so it works from its arguments alone; the request held in the coroutine frame keeps the
// thread pool alive until the result is back.
QCoro::Task<MeetingSnapshot> MeetingRepository::built(Request request, CalendarFetchResult fetched, Instant now,
                                                      LauncherSettings settings)
{
    // Named rather than temporary: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<MeetingSnapshot> computed =
        QtConcurrent::run(request.executor.get(), [fetched = std::move(fetched), now, settings = std::move(settings),
                                                   zones = request.zones, thresholds = request.thresholds]() {
            // The builder gets the user's settings, not the widened request, so extra days,
            // linkless copies and maybe copies fetched for the merge are filtered out here.
            MeetingSnapshot snapshot =
                MeetingSnapshotBuilder::build(fetched.meetings, now, settings, zones, thresholds);
            // The builder knows only the meetings, so the coverage is carried over from the fetch
            // separately.
            snapshot.calendarCoverage = fetched.coverage;
            return snapshot;
        });
    MeetingSnapshot snapshot = co_await computed;
    co_return snapshot;
}

QCoro::Task<MeetingSnapshot> MeetingRepository::snapshot(Instant now, LauncherSettings settings)
{
    // Taken before the first suspension, so the zones and options stay the same for the whole call
    // even if the system's zone changes during the fetch.
    Request asked = request(settings);
    QCoro::Task<CalendarFetchResult> fetching =
        asked.provider->fetchMeetings(asked.daysAhead, asked.daysBack, asked.includeEventsWithoutLinks,
                                      asked.includeMaybeEvents, asked.includeAllDayEvents, asked.allowedCalendarIDs);
    CalendarFetchResult fetched = co_await fetching;
    QCoro::Task<MeetingSnapshot> building = built(std::move(asked), std::move(fetched), now, std::move(settings));
    MeetingSnapshot snapshot = co_await building;
    // Set to the moment passed in, not the moment the fetch ended, so changes made during a slow
    // read are not taken as already seen.
    snapshot.calendarsReadAt = now;
    co_return snapshot;
}

QCoro::Task<std::optional<MeetingSnapshot>> MeetingRepository::snapshotInHand(Instant now, LauncherSettings settings)
{
    Request asked = request(settings);
    QCoro::Task<std::optional<QList<Meeting>>> asking =
        asked.provider->meetingsInHand(asked.daysAhead, asked.daysBack, asked.includeEventsWithoutLinks,
                                       asked.includeMaybeEvents, asked.includeAllDayEvents, asked.allowedCalendarIDs);
    std::optional<QList<Meeting>> inHand = co_await asking;
    // No value means the provider cannot tell; an empty list is an answer and still builds a
    // snapshot.
    if (!inHand)
        co_return std::nullopt;
    CalendarFetchResult held{std::move(*inHand), CalendarReadCoverage::nothing()};
    QCoro::Task<MeetingSnapshot> building = built(std::move(asked), std::move(held), now, std::move(settings));
    MeetingSnapshot snapshot = co_await building;
    co_return std::optional<MeetingSnapshot>(std::move(snapshot));
}

} // namespace vantory
