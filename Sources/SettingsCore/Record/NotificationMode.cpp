/*
 * Folds the two notification flags into one mode and gives each mode its display text.
 */
#include "SettingsCore/Record/NotificationMode.h"

namespace vantory {

NotificationMode notificationMode(bool enabled, bool useInAppNotifications)
{
    // Checked first because off outranks the kind: with enabled false, either value of
    // useInAppNotifications gives off.
    if (!enabled)
        return NotificationMode::off;
    return useInAppNotifications ? NotificationMode::inApp : NotificationMode::system;
}

QString displayName(NotificationMode mode)
{
    switch (mode) {
    case NotificationMode::off:
        return QStringLiteral("Nothing");
    case NotificationMode::system:
        return QStringLiteral("System notifications");
    case NotificationMode::inApp:
        return QStringLiteral("Vantory reminder cards");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
