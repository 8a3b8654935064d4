#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace vantory {

// Keeps keyring calls that may prompt the user (foreground: a read that may unlock, a write) apart
// from calls that must never prompt (background: silent reads, removals, listings), process-wide.
//
// A foreground call starts only when no other call runs; while it runs or waits, new background
// calls are refused at once (they never wait). A waiting foreground call waits only for the calls
// that started before it, and gives up after the start time-out. The first of an overlapping group
// of background calls switches user interaction off through `setAllowed(false)`, the last one back
// on; a foreground call never touches it. Thread-safe; the keyring calls run outside the lock.
class KeychainInteractionGate {
public:
    using Clock = std::chrono::steady_clock;
    // Waits on the condition (lock held) until signalled (true) or the deadline passes (false);
    // the gate trusts its answer, so a test can end a wait without time passing.
    using WaitFunction =
        std::function<bool(std::condition_variable&, std::unique_lock<std::mutex>&, Clock::time_point deadline)>;

    static constexpr std::chrono::milliseconds defaultStartTimeout{10'000};

    explicit KeychainInteractionGate(std::function<void(bool)> setAllowed,
                                     std::chrono::milliseconds startTimeout = defaultStartTimeout,
                                     WaitFunction wait = {});

    // The gate every keyring store of the process shares. The Secret Service has no process-wide
    // switch of user interaction (background calls simply never ask to unlock), so its
    // `setAllowed` does nothing.
    static std::shared_ptr<KeychainInteractionGate> system();

    std::chrono::milliseconds startTimeout() const { return startTimeout_; }

    // Runs `call` as a foreground call; nothing when it could not start before the time-out.
    template <typename Call> auto runForeground(Call&& call) -> std::optional<std::invoke_result_t<Call>>
    {
        if (!beginForeground())
            return std::nullopt;
        const Finish finish{[this] { endForeground(); }};
        return std::forward<Call>(call)();
    }

    // Runs `call` as a background call; nothing when a foreground call runs or waits.
    template <typename Call> auto runBackground(Call&& call) -> std::optional<std::invoke_result_t<Call>>
    {
        if (!beginBackground())
            return std::nullopt;
        const Finish finish{[this] { endBackground(); }};
        return std::forward<Call>(call)();
    }

    // Blocks until no foreground call runs or waits, or the start time-out passes; true when none
    // runs or waits at the end.
    bool waitUntilBackgroundCallsCanRun();

    // The parts of the two calls above, for callers that cannot wrap their call in a function.
    bool beginForeground();
    void endForeground();
    bool beginBackground();
    void endBackground();

private:
    struct Finish {
        std::function<void()> action;
        ~Finish() { action(); }
    };

    bool foregroundBlocked() const { return foregroundRunning_ || backgroundCount_ > 0; }

    std::mutex mutex_;
    std::condition_variable condition_;
    int backgroundCount_ = 0;
    bool foregroundRunning_ = false;
    int foregroundWaiting_ = 0;
    const std::function<void(bool)> setAllowed_;
    const std::chrono::milliseconds startTimeout_;
    const WaitFunction wait_;
};

} // namespace vantory
