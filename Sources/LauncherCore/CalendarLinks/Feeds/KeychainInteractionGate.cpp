/*
 * Admits calls by three values under one mutex: a running flag, a count of waiting foreground
 * calls and a count of running background calls. Each successful begin needs exactly one matching
 * end; a refused begin needs none. Waiters share one condition and test their state again after
 * each wake-up.
 */
#include "LauncherCore/CalendarLinks/Feeds/KeychainInteractionGate.h"

namespace vantory {

namespace {

bool timedWait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
               KeychainInteractionGate::Clock::time_point deadline)
{
    // A spurious wake-up also counts as no time-out, so callers must test their state again.
    return condition.wait_until(lock, deadline) == std::cv_status::no_timeout;
}

} // namespace

KeychainInteractionGate::KeychainInteractionGate(std::function<void(bool)> setAllowed,
                                                 std::chrono::milliseconds startTimeout, WaitFunction wait)
    : setAllowed_(setAllowed ? std::move(setAllowed) : [](bool) {}),
      startTimeout_(startTimeout),
      wait_(wait ? std::move(wait) : WaitFunction(timedWait))
{
}

std::shared_ptr<KeychainInteractionGate> KeychainInteractionGate::system()
{
    static const std::shared_ptr<KeychainInteractionGate> gate = std::make_shared<KeychainInteractionGate>(nullptr);
    return gate;
}

bool KeychainInteractionGate::beginForeground()
{
    std::unique_lock lock(mutex_);
    // Fixed once, so wake-ups don't extend the wait: with 10 s, a wake-up after 4 s leaves 6 s.
    const Clock::time_point deadline = Clock::now() + startTimeout_;
    // Counted before waiting, so beginBackground refuses newcomers and the running count can only
    // fall.
    ++foregroundWaiting_;
    while (foregroundBlocked()) {
        if (wait_(condition_, lock, deadline))
            continue; // woken before the deadline: test again
        // The last background call may have ended just as the time ran out; the start then still
        // succeeds.
        if (!foregroundBlocked())
            break;
        --foregroundWaiting_;
        // Background calls refused while this one waited may be admitted again.
        condition_.notify_all();
        return false;
    }
    --foregroundWaiting_;
    foregroundRunning_ = true;
    return true;
}

void KeychainInteractionGate::endForeground()
{
    std::unique_lock lock(mutex_);
    foregroundRunning_ = false;
    condition_.notify_all();
}

bool KeychainInteractionGate::beginBackground()
{
    std::unique_lock lock(mutex_);
    if (foregroundRunning_ || foregroundWaiting_ != 0)
        return false;
    // Only the step from 0 to 1 switches interaction off. The callback runs with the mutex held,
    // so it must not call back into the gate.
    if (++backgroundCount_ == 1)
        setAllowed_(false);
    return true;
}

void KeychainInteractionGate::endBackground()
{
    std::unique_lock lock(mutex_);
    // With two overlapping calls the count goes 2, 1, 0, and only the last step restores
    // interaction.
    if (--backgroundCount_ == 0) {
        setAllowed_(true);
        condition_.notify_all();
    }
}

bool KeychainInteractionGate::waitUntilBackgroundCallsCanRun()
{
    std::unique_lock lock(mutex_);
    const Clock::time_point deadline = Clock::now() + startTimeout_;
    const auto foregroundActive = [this] { return foregroundRunning_ || foregroundWaiting_ > 0; };
    while (foregroundActive()) {
        if (!wait_(condition_, lock, deadline))
            break;
    }
    // Only a snapshot: a foreground call may start right after, so beginBackground can still
    // refuse.
    return !foregroundActive();
}

} // namespace vantory
