/*
 * Sorts a raw status number by exact comparison, so an unknown number answers false to all three
 * questions, including whether to prompt.
 */
#include "LauncherCore/Calendars/CalendarAccessHelper.h"

#include "LauncherCore/Calendars/CalendarAccess.h"

namespace vantory::CalendarAccessHelper {

bool isAuthorized(int status)
{
    return status == CalendarAuthorizationStatus::fullAccess;
}

bool isWriteOnly(int status)
{
    return status == CalendarAuthorizationStatus::writeOnly;
}

bool shouldPrompt(int status)
{
    return status == CalendarAuthorizationStatus::notDetermined;
}

} // namespace vantory::CalendarAccessHelper
