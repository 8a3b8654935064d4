#include "Vantory/MenuBar/RefreshCoalescer.h"

namespace vantory {

RefreshCoalescer::RefreshCoalescer(ViewClock& clock, qint64 delayMSecs, std::function<void()> action)
    : clock_(clock),
      delayMSecs_(delayMSecs),
      action_(std::move(action))
{
}

void RefreshCoalescer::request()
{
    pending_ = clock_.after(delayMSecs_, [this] {
        // The handle goes first: the action may request again, which must schedule anew. Moving it
        // out keeps the running call's own handle alive until it returns.
        ViewClock::Timer running = std::move(pending_);
        action_();
    });
}

void RefreshCoalescer::cancel()
{
    pending_.reset();
}

} // namespace vantory
