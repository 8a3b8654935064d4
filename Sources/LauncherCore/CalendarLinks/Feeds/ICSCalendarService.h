#pragma once

#include "LauncherCore/Calendars/CalendarProviding.h"
#include "SettingsCore/Record/CalendarLink.h"
#include "SharedCore/Instant.h"

#include <QTimeZone>

#include <functional>
#include <memory>

namespace vantory {

class CalendarLinkFeedStore;

// The enabled calendar links as a meeting source, one calendar per link in the source "Calendar
// links". A fetch never waits for a download or a parse: it takes what the feed store has ready
// for the window (asking it to prepare what is missing, which arrives with a readiness
// notification) and maps it on the caller's thread. Holds no state of its own.
class ICSCalendarService final : public CalendarProviding {
public:
    static constexpr const char16_t* sourceTitle = u"Calendar links";
    static constexpr const char16_t* calendarColorHex = u"#8E8E93";

    using LinksFunction = std::function<QList<CalendarLink>()>;
    using ZoneFunction = std::function<QTimeZone()>;
    using NowFunction = std::function<Instant()>;

    // `links` and `now` may be called from any thread; `zone` gives the day boundaries and the
    // zone of floating feed times (the system's, read at each fetch).
    ICSCalendarService(std::shared_ptr<CalendarLinkFeedStore> store, LinksFunction links, ZoneFunction zone,
                       NowFunction now);

    // Links need no permission.
    QCoro::Task<CalendarAccess> requestAccessIfNeeded() override;
    QList<CalendarDescriptor> availableCalendars() override;
    // One source holding every link calendar; none without links.
    QList<CalendarSourceDescriptor> calendarsBySource() override;
    QCoro::Task<CalendarFetchResult> fetchMeetings(qint64 daysAhead, qint64 daysBack, bool includeEventsWithoutLinks,
                                                   bool includeMaybeEvents, bool includeAllDayEvents,
                                                   QSet<QString> allowedCalendarIDs) override;
    // A fetch never waits on a download: its meetings are the ones in hand.
    QCoro::Task<std::optional<QList<Meeting>>> meetingsInHand(qint64 daysAhead, qint64 daysBack,
                                                              bool includeEventsWithoutLinks, bool includeMaybeEvents,
                                                              bool includeAllDayEvents,
                                                              QSet<QString> allowedCalendarIDs) override;

private:
    std::shared_ptr<CalendarLinkFeedStore> store_;
    LinksFunction links_;
    ZoneFunction zone_;
    NowFunction now_;
};

} // namespace vantory
