#pragma once

#include "LauncherCore/Calendars/CalendarProviding.h"

#include <QCoro/QCoroFuture>

#include <QFuture>
#include <QPromise>

#include <memory>
#include <optional>

namespace vantory::test {

// A calendar provider that returns `meetings` with `coverage` (every calendar read, unless a test
// says otherwise), or, with `holdFetches`, keeps every fetch waiting until the test releases it.
// Its meetings in hand are `inHand` (nothing, as a provider that cannot tell, unless a test sets
// them), or, with `holdInHand`, what `inHand` holds when the test releases the ask. Records the
// arguments of each fetch and of each ask for the meetings in hand.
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
    std::optional<QList<Meeting>> inHand;
    bool holdInHand = false;
    QList<Fetch> inHandAsks;

    // Lets the held fetch number `index` (in call order) return `result`.
    void release(qsizetype index, QList<Meeting> result,
                 CalendarReadCoverage readCoverage = CalendarReadCoverage::everything())
    {
        held_[index]->addResult(CalendarFetchResult{std::move(result), std::move(readCoverage)});
        held_[index]->finish();
    }

    // Lets the held ask for the meetings in hand number `index` answer what `inHand` holds now.
    void releaseInHand(qsizetype index)
    {
        heldInHand_[index]->addResult(inHand);
        heldInHand_[index]->finish();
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

    QCoro::Task<std::optional<QList<Meeting>>> meetingsInHand(qint64 daysAhead, qint64 daysBack,
                                                              bool includeEventsWithoutLinks, bool includeMaybeEvents,
                                                              bool includeAllDayEvents,
                                                              QSet<QString> allowedCalendarIDs) override
    {
        inHandAsks.append({daysAhead, daysBack, includeEventsWithoutLinks, includeMaybeEvents, includeAllDayEvents,
                           allowedCalendarIDs});
        if (!holdInHand)
            co_return std::optional<QList<Meeting>>(inHand);
        auto promise = std::make_shared<QPromise<std::optional<QList<Meeting>>>>();
        promise->start();
        heldInHand_.append(promise);
        QFuture<std::optional<QList<Meeting>>> result = promise->future();
        std::optional<QList<Meeting>> answered = co_await result;
        co_return answered;
    }

private:
    QList<std::shared_ptr<QPromise<CalendarFetchResult>>> held_;
    QList<std::shared_ptr<QPromise<std::optional<QList<Meeting>>>>> heldInHand_;
};

} // namespace vantory::test
