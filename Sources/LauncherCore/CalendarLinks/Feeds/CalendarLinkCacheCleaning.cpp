/*
 * Withdraws a feed store from the clean-up, which knows it by address, upon destruction.
 */
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCacheCleaning.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"

namespace vantory {

CalendarLinkCacheCleaning::~CalendarLinkCacheCleaning()
{
    CalendarLinkCleanup::forgetFeedStore(*this);
}

} // namespace vantory
