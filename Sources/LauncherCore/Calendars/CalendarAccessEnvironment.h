#pragma once

#include "LauncherCore/Calendars/CalendarAccess.h"

#include <QCoro/QCoroTask>

namespace vantory {

// How the application presents itself while it asks: a regular window-owning application,
// an accessory (the status item alone) or prohibited from showing anything.
enum class ActivationPolicy { regular, accessory, prohibited };

// The narrow way the access logic reaches the calendar store and the application object, so the
// controller runs against a fake in tests.
class CalendarAccessEnvironment {
public:
    virtual ~CalendarAccessEnvironment() = default;

    virtual CalendarAccess currentAccess() const = 0;
    // True when full access was granted. Never fails: an error counts as not granted.
    virtual QCoro::Task<bool> requestFullAccess() = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    // With `activate` the application is also brought to the front.
    virtual void setActivationPolicy(ActivationPolicy policy, bool activate) = 0;
};

} // namespace vantory
