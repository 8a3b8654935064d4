#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkAdoptError.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkPreview.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkResult.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkStatus.h"
#include "SharedCore/Url.h"
#include "SharedCore/Uuid.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace vantory {

// What the calendar-link sheet needs of the feed store. Every call is made on the GUI thread and
// resumes its caller there; the store does the work on its own executor.
class CalendarLinkSheetFeedStore {
public:
    virtual ~CalendarLinkSheetFeedStore() = default;

    // Fetches, parses and expands the feed at an https address once, caching nothing.
    virtual QCoro::Task<CalendarLinkResult<CalendarLinkPreview>> check(Url url) = 0;
    // The link's status in memory, else from its status file, else an empty one. Never downloads.
    virtual QCoro::Task<CalendarLinkStatus> status(Uuid id) = 0;
    // Gives `to` a copy of the cached feed and status of `from`; nothing when both are equal.
    virtual QCoro::Task<std::optional<CalendarLinkAdoptError>> adopt(Uuid from, Uuid to) = 0;
    // Deletes the link's cached feed and status files and forgets its state.
    virtual QCoro::Task<> remove(Uuid id) = 0;
};

} // namespace vantory
