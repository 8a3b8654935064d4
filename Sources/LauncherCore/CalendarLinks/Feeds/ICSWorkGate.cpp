#include "LauncherCore/CalendarLinks/Feeds/ICSWorkGate.h"

#include <QCoro/QCoroFuture>

#include <QFuture>
#include <QPromise>

#include <memory>

namespace vantory {

quint64 ICSWorkGate::acquire(const CancellationToken& token, Grant grant)
{
    bool holds = false;
    quint64 arrival = 0;
    {
        QMutexLocker lock(&mutex_);
        arrival = ++arrivals_;
        if (busy_) {
            waiters_.push_back({token, std::move(grant)});
            return arrival;
        }
        // A cancelled caller leaves a free gate free: there is nobody to hand it to.
        if (!token.isCancelled()) {
            busy_ = true;
            holds = true;
        }
    }
    grant(holds);
    return arrival;
}

QCoro::Task<bool> ICSWorkGate::acquire(CancellationToken token)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    acquire(token, [promise](bool holds) {
        promise->addResult(holds);
        promise->finish();
    });
    // Named: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<bool> granted = promise->future();
    const bool holds = co_await granted;
    // Cancelled between the hand-over and this resumption: pass the gate straight on.
    if (holds && token.isCancelled()) {
        release();
        co_return false;
    }
    co_return holds;
}

void ICSWorkGate::release()
{
    std::vector<Grant> refused;
    Grant next;
    {
        QMutexLocker lock(&mutex_);
        while (!waiters_.empty()) {
            Waiter waiter = std::move(waiters_.front());
            waiters_.pop_front();
            if (waiter.token.isCancelled()) {
                refused.push_back(std::move(waiter.grant));
                continue;
            }
            next = std::move(waiter.grant);
            break;
        }
        // With a next holder the gate stays busy: ownership passes without a gap.
        busy_ = bool(next);
    }
    // Outside the lock, so a grant may acquire or release again.
    for (const Grant& grant : refused)
        grant(false);
    if (next)
        next(true);
}

bool ICSWorkGate::isBusy() const
{
    QMutexLocker lock(&mutex_);
    return busy_;
}

qsizetype ICSWorkGate::waiterCount() const
{
    QMutexLocker lock(&mutex_);
    return qsizetype(waiters_.size());
}

} // namespace vantory
