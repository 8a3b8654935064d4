/*
 * Passes changed links to the current handler, or queues them until one is set.
 */
#include "LauncherCore/CalendarLinks/Feeds/FeedReadiness.h"

namespace vantory {

void FeedReadiness::setHandler(Handler handler)
{
    QList<Uuid> replay;
    {
        QMutexLocker lock(&mutex_);
        handler_ = handler;
        if (handler_)
            replay.swap(missed_);
    }
    for (const Uuid& id : replay)
        handler(id);
}

void FeedReadiness::notify(const Uuid& id)
{
    // Copied under the lock and called after it: QMutex is not recursive, so a handler calling
    // back in would deadlock.
    Handler handler;
    {
        QMutexLocker lock(&mutex_);
        if (handler_)
            handler = handler_;
        else if (!missed_.contains(id))
            missed_.append(id);
    }
    if (handler)
        handler(id);
}

} // namespace vantory
