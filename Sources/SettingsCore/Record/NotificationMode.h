#pragma once

#include <QString>

#include <array>

namespace vantory {

// How reminders reach the user. Not stored: derived from NotificationSettings' two flags.
enum class NotificationMode { off, system, inApp };

inline constexpr std::array allNotificationModes{NotificationMode::off, NotificationMode::system,
                                                 NotificationMode::inApp};

NotificationMode notificationMode(bool enabled, bool useInAppNotifications);
QString displayName(NotificationMode mode);

} // namespace vantory
