/*
 * Cancels work across threads; the mutex settles whether a racing registration is collected by
 * cancel or runs its callback itself.
 */
#include "SharedCore/CancellationToken.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace vantory {

struct CancellationToken::State {
    std::atomic_bool cancelled{false};
    std::mutex mutex;
    std::map<quint64, Callback> callbacks;
    // Incremented before use, so ids start at 1 and 0 can mean that nothing was stored.
    quint64 lastId = 0;
};

CancellationToken::CancellationToken() : state_(std::make_shared<State>())
{
}

void CancellationToken::cancel() const
{
    // Filled under the lock but run after its release: a callback that calls onCancel or
    // removeCallback would otherwise deadlock on the mutex.
    std::vector<Callback> toRun;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled.exchange(true, std::memory_order_acq_rel))
            return;
        for (auto& [id, callback] : state_->callbacks)
            toRun.push_back(std::move(callback));
        state_->callbacks.clear();
    }
    for (const Callback& callback : toRun)
        callback();
}

bool CancellationToken::isCancelled() const
{
    return state_->cancelled.load(std::memory_order_acquire);
}

quint64 CancellationToken::onCancel(Callback callback) const
{
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->cancelled.load(std::memory_order_acquire)) {
            const quint64 id = ++state_->lastId;
            state_->callbacks.emplace(id, std::move(callback));
            return id;
        }
    }
    callback();
    return 0;
}

void CancellationToken::removeCallback(quint64 id) const
{
    // An id of 0 erases nothing, and a callback that cancel has already taken still runs.
    std::lock_guard lock(state_->mutex);
    state_->callbacks.erase(id);
}

} // namespace vantory
