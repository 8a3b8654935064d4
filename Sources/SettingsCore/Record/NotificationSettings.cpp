/*
 * Writes a mode back into the two flags that mode() reads, so mode() then returns the mode just
 * set.
 */
#include "SettingsCore/Record/NotificationSettings.h"

namespace vantory {

void NotificationSettings::setMode(NotificationMode mode)
{
    switch (mode) {
    case NotificationMode::off:
        enabled = false;
        break;
    case NotificationMode::system:
        enabled = true;
        useInAppNotifications = false;
        break;
    case NotificationMode::inApp:
        enabled = true;
        useInAppNotifications = true;
        break;
    }
}

} // namespace vantory
