/*
 * Supplies the two hooks through which a feed refresh learns of a wake and of network changes.
 * Each hook makes a watcher, connects the callback with that watcher as context, and hands the
 * watcher over, so destroying the returned object ends the notifications.
 */
#include "Platform/SystemChanges/DesktopRefreshTriggers.h"

#include "Platform/SystemChanges/NetworkReachabilityWatcher.h"
#include "Platform/SystemChanges/SleepWatcher.h"

namespace vantory {

CalendarLinkRefreshTriggers desktopRefreshTriggers(QDBusConnection systemBus)
{
    CalendarLinkRefreshTriggers triggers;
    triggers.observeWake = [systemBus](std::function<void()> didWake) -> std::unique_ptr<QObject> {
        auto watcher = std::make_unique<SleepWatcher>(systemBus);
        QObject::connect(watcher.get(), &SleepWatcher::didWake, watcher.get(), std::move(didWake));
        return watcher;
    };
    triggers.monitorNetworkPath = [](std::function<void(bool)> pathChanged) -> std::unique_ptr<QObject> {
        auto watcher = std::make_unique<NetworkReachabilityWatcher>();
        QObject::connect(watcher.get(), &NetworkReachabilityWatcher::pathChanged, watcher.get(), pathChanged);
        // The signal tells of later changes only, so the present state, if known, is passed on
        // once here, before the caller holds the watcher.
        if (const std::optional<bool> satisfied = watcher->isSatisfied())
            pathChanged(*satisfied);
        return watcher;
    };
    return triggers;
}

} // namespace vantory
