#pragma once

#include "LauncherCore/Calendars/CalendarProviding.h"

#include <QCoro/QCoroFuture>

#include <QFuture>
#include <QPromise>

#include <memory>

namespace vantory::test {

// A calendar provider that returns `meetings` with `coverage` (every calendar read, unless a test
// says otherwise), or, with `holdFetches`, keeps every fetch waiting until the test releases it.
// Records the arguments of each fetch.
class FakeCalendarProvider : public CalendarProviding {
public:
    struct Fetch {
        qint64 daysAhead = 0;
        qint64 daysBack = 0;
        bool includeEventsWithoutLinks = false;
        bool includeMaybeEvents = false;
        bool includeAllDayEvents = false;
        QSet<QString> allowedCalendarIDs;
        friend bool operator==(const Fetch&, const Fetch&) = default;
    };

    QList<Meeting> meetings;
    CalendarReadCoverage coverage = CalendarReadCoverage::everything();
    bool holdFetches = false;
    QList<Fetch> fetches;

    // Lets the held fetch number `index` (in call order) return `result`.
    void release(qsizetype index, QList<Meeting> result,
                 CalendarReadCoverage readCoverage = CalendarReadCoverage::everything())
    {
        held_[index]->addResult(CalendarFetchResult{std::move(result), std::move(readCoverage)});
        held_[index]->finish();
    }

    QCoro::Task<CalendarAccess> requestAccessIfNeeded() override { co_return CalendarAccess::granted; }
    QList<CalendarDescriptor> availableCalendars() override { return {}; }
    QList<CalendarSourceDescriptor> calendarsBySource() override { return {}; }

    QCoro::Task<CalendarFetchResult> fetchMeetings(qint64 daysAhead, qint64 daysBack, bool includeEventsWithoutLinks,
                                                   bool includeMaybeEvents, bool includeAllDayEvents,
                                                   QSet<QString> allowedCalendarIDs) override
    {
        fetches.append({daysAhead, daysBack, includeEventsWithoutLinks, includeMaybeEvents, includeAllDayEvents,
                        allowedCalendarIDs});
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        if (!holdFetches)
            co_return CalendarFetchResult{meetings, coverage};
        auto promise = std::make_shared<QPromise<CalendarFetchResult>>();
        promise->start();
        held_.append(promise);
        QFuture<CalendarFetchResult> result = promise->future(); // named: see MeetingRepository::snapshot
        CalendarFetchResult fetched = co_await result;
        co_return fetched;
    }

private:
    QList<std::shared_ptr<QPromise<CalendarFetchResult>>> held_;
};

} // namespace vantory::test
