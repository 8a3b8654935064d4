#pragma once

#include "SharedCore/Uuid.h"

#include <QList>
#include <QMutex>

#include <functional>

namespace vantory {

// Who is told that a link's occurrences changed. Notifications sent while no handler is set are
// kept, once per link in first-notification order, and replayed to the next handler. Safe from
// any thread; the handler is always called after the lock is released, on the caller's thread.
class FeedReadiness {
public:
    using Handler = std::function<void(const Uuid&)>;

    // An empty handler keeps the missed links for the next one.
    void setHandler(Handler handler);
    void notify(const Uuid& id);

private:
    QMutex mutex_;
    Handler handler_;
    QList<Uuid> missed_;
};

} // namespace vantory
