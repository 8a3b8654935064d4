#include "LauncherCore/CalendarLinks/Feeds/KeyringWorkers.h"

#include <limits>

namespace vantory::KeyringWorkers {

QThreadPool* pool()
{
    static QThreadPool* const workers = [] {
        auto* made = new QThreadPool;
        // A prompting call may wait minutes for the user; the gate, not the pool, orders the calls.
        made->setMaxThreadCount(4);
        return made;
    }();
    return workers;
}

QThreadPool* unqueuedPool()
{
    static QThreadPool* const workers = [] {
        auto* made = new QThreadPool;
        // Its callers bound their calls; a limit here would only let calls that hang queue the rest.
        made->setMaxThreadCount(std::numeric_limits<int>::max());
        return made;
    }();
    return workers;
}

} // namespace vantory::KeyringWorkers
