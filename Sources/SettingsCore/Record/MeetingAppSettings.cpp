/*
 * Writes and removes a platform's behaviour together with its user-made mark; once cleared,
 * behavior() returns defaultBehavior for that platform.
 */
#include "SettingsCore/Record/MeetingAppSettings.h"

namespace vantory {

void MeetingAppSettings::setBehavior(OpenBehavior behavior, const QString& platformID)
{
    behaviorByPlatformID.insert(platformID, behavior);
    userConfiguredPlatformIDs.insert(platformID);
}

void MeetingAppSettings::clearBehavior(const QString& platformID)
{
    behaviorByPlatformID.remove(platformID);
    userConfiguredPlatformIDs.remove(platformID);
}

} // namespace vantory
