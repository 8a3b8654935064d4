#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace vantory {

// The system events that make the calendar-link refresher download again, each behind a function
// that starts watching and returns the watcher; destroying the watcher ends the watch. A missing
// function, or a system without the event's source, means that trigger never fires.
struct CalendarLinkRefreshTriggers {
    // Reports each wake from sleep.
    std::function<std::unique_ptr<QObject>(std::function<void()> didWake)> observeWake;
    // Reports whether the network is usable: the state when the watch starts (when known), then
    // each change.
    std::function<std::unique_ptr<QObject>(std::function<void(bool satisfied)> pathChanged)> monitorNetworkPath;
};

} // namespace vantory
