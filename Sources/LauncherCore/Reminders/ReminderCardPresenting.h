#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Reminders/NotificationPanelKind.h"

#include <QString>

#include <functional>

namespace vantory {

// The reminder card panel as the status item controller drives it.
class ReminderCardPresenting {
public:
    virtual ~ReminderCardPresenting() = default;

    // Shows a card, removing it by itself after `autoDismissAfterSeconds` (0 or less: never).
    virtual void present(const NotificationPanelKind& kind, double autoDismissAfterSeconds) = 0;
    // Removes every card of the meeting.
    virtual void closeReminders(const QString& meetingID) = 0;
    // Removes every card, reporting nothing.
    virtual void closeAllReminders() = 0;
};

// What the card panel reports to its creator. The panel removes the card from its stack before it
// calls any of the five actions.
struct ReminderCardCallbacks {
    // How often the meeting's title was joined lately; orders the stack.
    std::function<int(const Meeting&)> joinCount;
    // The card's main button: join, or open the detail when there is no link.
    std::function<void(const NotificationPanelKind&)> onPrimaryAction;
    std::function<void(const Meeting&)> onOpenDetail;
    std::function<void(const Meeting&, int minutes)> onSnooze;
    std::function<void(const Meeting&)> onClose;
    std::function<void(const Meeting&)> onTimeout;
};

} // namespace vantory
