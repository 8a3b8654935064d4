#pragma once

#include "Platform/SystemChanges/SystemChange.h"

#include <functional>

namespace vantory {

// Tells its one listener about changes of the system, on the GUI thread. Sources the system lacks
// (no system bus, no login manager) stay silent; nothing is retried or polled.
class SystemChangeObserving {
public:
    using Handler = std::function<void(SystemChange)>;

    virtual ~SystemChangeObserving() = default;

    // Starts delivering to `handler`, replacing an earlier one.
    virtual void start(Handler handler) = 0;
    // Delivers nothing more until the next start.
    virtual void stop() = 0;
};

} // namespace vantory
