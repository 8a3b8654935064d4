#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

typedef struct _GCancellable GCancellable;

namespace vantory {

// A cancellable that a watcher thread cancels once `timeout` has passed, so that a calendar backend
// that stops answering cannot hold the reader forever. (No main context can do it: the reader's own
// is blocked in the call, and the GUI thread's may be waiting for the reader.) Cancelling `stopping`
// cancels it at once.
class EdsDeadline {
public:
    EdsDeadline(std::chrono::milliseconds timeout, GCancellable* stopping);
    ~EdsDeadline();
    EdsDeadline(const EdsDeadline&) = delete;
    EdsDeadline& operator=(const EdsDeadline&) = delete;

    GCancellable* cancellable() const { return cancellable_; }
    // The time is up, or the store stops.
    bool passed() const;
    // Waits `pause`, unless the deadline passes first; false then.
    bool pause(std::chrono::milliseconds pause) const;

    // Waits until `ready` holds (it is read with `mutex` held, and whoever makes it true notifies
    // `condition` under `mutex`), or until `cancellable` is cancelled, or `limit` has passed;
    // whether `ready` held. `mutex` must not be held by the caller.
    static bool waitUnlessCancelled(std::mutex& mutex, std::condition_variable& condition, GCancellable* cancellable,
                                    const std::function<bool()>& ready,
                                    std::optional<std::chrono::milliseconds> limit = std::nullopt);

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    GCancellable* cancellable_;
    GCancellable* stopping_;
    unsigned long stoppingHandler_ = 0;
    std::thread watcher_;
};

} // namespace vantory
