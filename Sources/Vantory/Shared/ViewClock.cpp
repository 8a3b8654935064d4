#include "Vantory/Shared/ViewClock.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace vantory {

namespace {

// The pending call lives in Qt's single-shot timer, bound to `context`: deleting the context
// disconnects it, which is safe even while the call runs.
class QtCall final : public ViewClock::Call {
public:
    QObject context;
};

class SystemViewClock final : public ViewClock {
public:
    Instant now() const override { return Instant::now(); }

    Timer after(qint64 msecs, std::function<void()> action) override
    {
        auto call = std::make_unique<QtCall>();
        const int wait = int(std::clamp<qint64>(msecs, 0, std::numeric_limits<int>::max()));
        // Coarse timers may be 5 % late: a fold after 20 s would come a second late.
        QTimer::singleShot(wait, Qt::PreciseTimer, &call->context, std::move(action));
        return call;
    }
};

} // namespace

ViewClock& ViewClock::system()
{
    static SystemViewClock clock;
    return clock;
}

} // namespace vantory
