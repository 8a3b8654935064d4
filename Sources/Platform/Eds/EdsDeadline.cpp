#include "Platform/Eds/EdsDeadline.h"

#include "Platform/Eds/EdsGObject.h"

#include <gio/gio.h>

namespace vantory {

namespace {

struct Waker {
    std::mutex* mutex;
    std::condition_variable* condition;
};

// On the thread that cancels: taking the mutex first makes sure the waiter is either before its
// check or already waiting, so the notification is not lost.
void wake(GCancellable*, gpointer data)
{
    const auto* waker = static_cast<const Waker*>(data);
    {
        const std::lock_guard lock(*waker->mutex);
    }
    waker->condition->notify_all();
}

} // namespace

EdsDeadline::EdsDeadline(std::chrono::milliseconds timeout, GCancellable* stopping)
    : cancellable_(g_cancellable_new()),
      stopping_(stopping),
      watcher_([this, timeout] {
          std::unique_lock lock(mutex_);
          if (!finished_.wait_for(lock, timeout, [this] { return done_; }))
              g_cancellable_cancel(cancellable_);
      })
{
    // Called at once when the store is stopping already.
    stoppingHandler_ = g_cancellable_connect(stopping_, G_CALLBACK(&EdsGObject::cancelToo), cancellable_, nullptr);
}

EdsDeadline::~EdsDeadline()
{
    // Waits for a cancel running on another thread, which uses the cancellable.
    g_cancellable_disconnect(stopping_, stoppingHandler_);
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    finished_.notify_one();
    watcher_.join();
    g_object_unref(cancellable_);
}

bool EdsDeadline::passed() const
{
    return g_cancellable_is_cancelled(cancellable_);
}

bool EdsDeadline::pause(std::chrono::milliseconds pause) const
{
    std::mutex mutex;
    std::condition_variable condition;
    waitUnlessCancelled(
        mutex, condition, cancellable_, [] { return false; }, pause);
    return !passed();
}

bool EdsDeadline::waitUnlessCancelled(std::mutex& mutex, std::condition_variable& condition, GCancellable* cancellable,
                                      const std::function<bool()>& ready,
                                      std::optional<std::chrono::milliseconds> limit)
{
    Waker waker{&mutex, &condition};
    // Connected before the mutex is taken: on a cancellable cancelled already it runs at once here.
    const gulong handler = g_cancellable_connect(cancellable, G_CALLBACK(&wake), &waker, nullptr);
    bool result = false;
    {
        std::unique_lock lock(mutex);
        const auto over = [&] { return ready() || g_cancellable_is_cancelled(cancellable); };
        if (limit)
            condition.wait_for(lock, *limit, over);
        else
            condition.wait(lock, over);
        result = ready();
    }
    // After the mutex is let go: it waits for a wake running on another thread, which takes it.
    g_cancellable_disconnect(cancellable, handler);
    return result;
}

} // namespace vantory
