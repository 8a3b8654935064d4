#pragma once

#include "SettingsCore/Record/NotificationMode.h"

#include <QList>
#include <QtGlobal>

namespace vantory {

struct NotificationSettings {
    // Choices the preferences offer for stackAfterSeconds, in this order.
    static inline const QList<qint64> stackAfterChoices{0, 10, 20, 30, 60};
    // What the stacking tip offers to switch on.
    static constexpr qint64 suggestedStackAfterSeconds = 20;

    bool enabled = true;
    qint64 leadTimeMinutes = 5;
    bool redactTitles = false;
    bool useInAppNotifications = true;
    qint64 minAttendeesForNotification = 2;
    qint64 snoozeMinutes = 5;
    qint64 autoDismissAfterStartMinutes = 3;
    bool autoJoinAtStart = false;
    // Below 1 means cards never stack.
    qint64 stackAfterSeconds = 0;
    bool stackTipDismissed = false;

    NotificationMode mode() const { return notificationMode(enabled, useInAppNotifications); }
    // Turning reminders off keeps the kind, so switching them on again restores it.
    void setMode(NotificationMode mode);

    friend bool operator==(const NotificationSettings&, const NotificationSettings&) = default;
};

} // namespace vantory
