#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSheetFeedStore.h"

namespace vantory {

// The application's feed store as the calendar-link sheet sees it. The store must outlive the
// adapter and every call made through it.
class CalendarLinkSheetStoreAdapter final : public CalendarLinkSheetFeedStore {
public:
    explicit CalendarLinkSheetStoreAdapter(CalendarLinkFeedStore& store) : store_(store) { }

    QCoro::Task<CalendarLinkResult<CalendarLinkPreview>> check(Url url) override
    {
        return store_.check(std::move(url));
    }
    QCoro::Task<CalendarLinkStatus> status(Uuid id) override { return store_.status(std::move(id)); }
    QCoro::Task<std::optional<CalendarLinkAdoptError>> adopt(Uuid from, Uuid to) override
    {
        return store_.adopt(std::move(from), std::move(to));
    }
    QCoro::Task<> remove(Uuid id) override { return store_.remove(std::move(id)); }

private:
    CalendarLinkFeedStore& store_;
};

} // namespace vantory
