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
    executor_->setMaxThreadCount(1);
}

MeetingRepository::~MeetingRepository() = default;

QCoro::Task<MeetingSnapshot> MeetingRepository::snapshot(Instant now, LauncherSettings settings)
{
    // Everything this call needs is copied before the first suspension, so a call still running
    // when the repository goes away touches nothing of it.
    const std::shared_ptr<CalendarProviding> provider = calendarProvider_;
    const std::shared_ptr<QThreadPool> executor = executor_;
    const MeetingPhaseThresholds thresholds = thresholds_;
    const QTimeZone base = fixedCalendar_.value_or(currentSystemTimeZone());
    const MeetingDayZones zones{base, settings.timeZone.value_or(base)};

    // Under a zone shift an all-day event's date can lie a day or two outside the window as the
    // provider counts it; the margin never raises the look-back past its maximum, nor lowers it.
    const qint64 margin = zones.hasZoneShift() ? MeetingSnapshotBuilder::zoneShiftMarginDays : 0;
    const qint64 daysBack =
        std::max(settings.daysBack, std::min(settings.daysBack + margin, MeetingSnapshotBuilder::maximumFetchDaysBack));
    // Copies without a link or marked maybe still take part in the merge; the event filters drop
    // them afterwards.
    const bool withoutLinks = settings.includeEventsWithoutLinks || settings.mergeDuplicateEvents;
    const bool maybe = settings.includeMaybeEvents || settings.mergeDuplicateEvents;
    QCoro::Task<CalendarFetchResult> fetching =
        provider->fetchMeetings(settings.daysAhead + margin, daysBack, withoutLinks, maybe,
                                settings.includeAllDayEvents, settings.allowedCalendarIDs);
    CalendarFetchResult fetched = co_await fetching;

    // Named rather than temporary: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<MeetingSnapshot> computed = QtConcurrent::run(
        executor.get(), [fetched = std::move(fetched), now, settings = std::move(settings), zones, thresholds]() {
            MeetingSnapshot snapshot =
                MeetingSnapshotBuilder::build(fetched.meetings, now, settings, zones, thresholds);
            snapshot.calendarCoverage = fetched.coverage;
            return snapshot;
        });
    MeetingSnapshot snapshot = co_await computed;
    co_return snapshot;
}

} // namespace vantory
