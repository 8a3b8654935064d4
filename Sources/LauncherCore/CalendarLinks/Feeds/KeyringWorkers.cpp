#include "LauncherCore/CalendarLinks/Feeds/KeyringWorkers.h"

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

} // namespace vantory::KeyringWorkers
