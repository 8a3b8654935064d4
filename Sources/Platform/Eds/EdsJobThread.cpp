#include "Platform/Eds/EdsJobThread.h"

#include <glib.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace vantory {

struct EdsJobThread::State {
    // Guards the jobs and the two flags.
    std::mutex mutex;
    std::condition_variable ended;
    std::deque<Job> jobs;
    bool stopping = false;
    bool hasEnded = false;
    GMainContext* context = g_main_context_new();
    Job atEnd;

    ~State() { g_main_context_unref(context); }

    void run()
    {
        g_main_context_push_thread_default(context);
        for (;;) {
            std::deque<Job> next;
            {
                const std::lock_guard lock(mutex);
                next.swap(jobs);
                if (next.empty() && stopping)
                    break;
            }
            for (Job& job : next)
                job();
            if (next.empty())
                g_main_context_iteration(context, TRUE);
        }
        if (atEnd)
            atEnd();
        atEnd = {};
        // Whatever the objects made here left to dispatch goes before the context does.
        while (g_main_context_iteration(context, FALSE)) { }
        g_main_context_pop_thread_default(context);
        {
            const std::lock_guard lock(mutex);
            hasEnded = true;
        }
        ended.notify_all();
    }
};

EdsJobThread::EdsJobThread(Job atEnd) : state_(std::make_shared<State>())
{
    state_->atEnd = std::move(atEnd);
    thread_ = std::thread([state = state_] { state->run(); });
}

EdsJobThread::~EdsJobThread()
{
    stop();
    finish(std::chrono::steady_clock::now());
}

bool EdsJobThread::post(Job job)
{
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->stopping)
            return false;
        state_->jobs.push_back(std::move(job));
    }
    // Wakes the iteration, or makes the next one return at once.
    g_main_context_wakeup(state_->context);
    return true;
}

void EdsJobThread::stop()
{
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    g_main_context_wakeup(state_->context);
}

bool EdsJobThread::finish(std::chrono::steady_clock::time_point deadline)
{
    if (!thread_.joinable()) {
        const std::lock_guard lock(state_->mutex);
        return state_->hasEnded;
    }
    // A job may let go of the last hold on this thread's owner, which then finishes it from the
    // thread itself: it cannot wait for itself.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
        return false;
    }
    bool ended = false;
    {
        std::unique_lock lock(state_->mutex);
        ended = state_->ended.wait_until(lock, deadline, [&] { return state_->hasEnded; });
    }
    if (ended) {
        thread_.join();
    } else {
        // A running std::thread must not be destroyed: the thread holds what it uses.
        thread_.detach();
    }
    return ended;
}

} // namespace vantory
