#include "LauncherCore/CalendarLinks/Feeds/KeychainInteractionGate.h"

#include <gtest/gtest.h>

#include <QList>
#include <QMutex>
#include <QSemaphore>

#include <atomic>
#include <thread>

namespace vantory {
namespace {

using namespace std::chrono_literals;

// Records every switch of user interaction, in order.
struct InteractionLog {
    QMutex mutex;
    QList<bool> switches;

    std::function<void(bool)> setter()
    {
        return [this](bool allowed) {
            QMutexLocker lock(&mutex);
            switches.append(allowed);
        };
    }
    QList<bool> taken()
    {
        QMutexLocker lock(&mutex);
        return switches;
    }
};

// A background call on its own thread that runs until released.
class HeldBackgroundCall {
public:
    explicit HeldBackgroundCall(KeychainInteractionGate& gate)
        : thread_([this, &gate] {
              const bool ran = gate.runBackground([this] {
                                       admitted_ = true;
                                       started_.release();
                                       release_.acquire();
                                       return true;
                                   })
                                   .has_value();
              if (!ran)
                  started_.release();
          })
    {
        started_.acquire();
    }
    ~HeldBackgroundCall() { finish(); }

    void finish()
    {
        if (thread_.joinable()) {
            release_.release();
            thread_.join();
        }
    }
    bool admitted() const { return admitted_; }

private:
    QSemaphore started_;
    QSemaphore release_;
    std::atomic<bool> admitted_ = false;
    std::thread thread_;
};

// Polls until `condition` holds, for at most ten seconds.
template <typename Condition> bool eventually(Condition condition)
{
    for (int i = 0; i < 2000 && !condition(); ++i)
        std::this_thread::sleep_for(5ms);
    return condition();
}

TEST(KeychainInteractionGate, BackgroundCallsAreRefusedWhileAForegroundCallRunsOrWaits)
{
    InteractionLog log;
    KeychainInteractionGate gate(log.setter());
    QSemaphore inForeground, leaveForeground;
    std::thread foreground([&] {
        gate.runForeground([&] {
            inForeground.release();
            leaveForeground.acquire();
            return 0;
        });
    });
    inForeground.acquire();
    int backgroundCalls = 0;
    EXPECT_EQ(gate.runBackground([&] { return ++backgroundCalls; }), std::nullopt);
    EXPECT_FALSE(gate.beginBackground());
    EXPECT_EQ(backgroundCalls, 0);
    leaveForeground.release();
    foreground.join();

    EXPECT_EQ(gate.runBackground([&] { return ++backgroundCalls; }), 1);
    EXPECT_EQ(log.taken(), (QList<bool>{false, true}));

    // A foreground call that waits behind a background call keeps new background calls out too.
    auto held = std::make_unique<HeldBackgroundCall>(gate);
    ASSERT_TRUE(held->admitted());
    std::atomic<bool> ran = false;
    std::thread waiting([&] { ran = gate.runForeground([] { return true; }).value_or(false); });
    ASSERT_TRUE(eventually([&] { return !gate.runBackground([] { return true; }).has_value(); }));
    held->finish();
    waiting.join();
    EXPECT_TRUE(ran);
}

// A wait on the gate's condition that counts how often the gate began to wait, and lets the test
// wake it as any spurious wake-up would: the gate must then look again and decide afresh.
class CountedWait {
public:
    KeychainInteractionGate::WaitFunction function()
    {
        return [this](std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                      KeychainInteractionGate::Clock::time_point deadline) {
            condition_ = &condition;
            mutex_ = lock.mutex();
            ++waits_;
            return condition.wait_until(lock, deadline) == std::cv_status::no_timeout;
        };
    }
    int waits() const { return waits_; }
    // Wakes a waiting gate; returns how often it had begun to wait by then. Taking the gate's lock
    // first makes sure a gate that counted its wait is inside it, so the wake-up cannot be lost.
    int wake()
    {
        const std::lock_guard lock(*mutex_);
        condition_->notify_all();
        return waits_;
    }

private:
    std::condition_variable* condition_ = nullptr;
    std::mutex* mutex_ = nullptr;
    std::atomic<int> waits_ = 0;
};

TEST(KeychainInteractionGate, AForegroundCallStartsWhenTheLastBackgroundCallEndsAndInteractionIsBack)
{
    InteractionLog log;
    CountedWait wait;
    KeychainInteractionGate gate(log.setter(), std::chrono::seconds(60), wait.function());
    auto first = std::make_unique<HeldBackgroundCall>(gate);
    auto second = std::make_unique<HeldBackgroundCall>(gate);
    ASSERT_TRUE(first->admitted() && second->admitted());
    // Only the first of the overlapping group switches interaction off.
    EXPECT_EQ(log.taken(), QList<bool>{false});

    std::atomic<bool> started = false;
    QList<bool> switchesAtStart;
    // Joined however the test ends: the start time-out ends a call left waiting.
    std::jthread foreground([&] {
        gate.runForeground([&] {
            switchesAtStart = log.taken();
            started = true;
            return 0;
        });
    });
    ASSERT_TRUE(eventually([&] { return wait.waits() > 0; }));
    first->finish();
    // Woken after the first call ended, the foreground call looks again: it waits once more.
    const int waitsBefore = wait.wake();
    ASSERT_TRUE(eventually([&] { return started || wait.waits() > waitsBefore; }));
    EXPECT_FALSE(started);
    second->finish();
    foreground.join();
    EXPECT_TRUE(started);
    EXPECT_EQ(switchesAtStart, (QList<bool>{false, true}));
    EXPECT_EQ(log.taken(), (QList<bool>{false, true}));
}

TEST(KeychainInteractionGate, AForegroundCallGivesUpWhenTheGateStaysBusyPastTheTimeOut)
{
    // The injected wait reports the deadline as passed at once; the gate must believe it.
    int waits = 0;
    KeychainInteractionGate gate(nullptr, KeychainInteractionGate::defaultStartTimeout,
                                 [&](std::condition_variable&, std::unique_lock<std::mutex>&, auto) {
                                     ++waits;
                                     return false;
                                 });
    HeldBackgroundCall held(gate);
    bool called = false;
    EXPECT_EQ(gate.runForeground([&] { return called = true; }), std::nullopt);
    EXPECT_FALSE(called);
    EXPECT_EQ(waits, 1);
    // The given-up call no longer keeps background calls out.
    EXPECT_EQ(gate.runBackground([] { return 7; }), 7);
}

TEST(KeychainInteractionGate, TheStartTimeOutGivenAtConstructionIsHonoured)
{
    KeychainInteractionGate gate(nullptr, 30ms);
    EXPECT_EQ(gate.startTimeout(), 30ms);
    HeldBackgroundCall held(gate);
    EXPECT_EQ(gate.runForeground([] { return true; }), std::nullopt);
}

TEST(KeychainInteractionGate, WaitingForBackgroundReads)
{
    KeychainInteractionGate idle(nullptr);
    EXPECT_TRUE(idle.waitUntilBackgroundCallsCanRun());

    CountedWait wait;
    KeychainInteractionGate gate(nullptr, 60s, wait.function());
    QSemaphore inForeground, leaveForeground;
    std::thread foreground([&] {
        gate.runForeground([&] {
            inForeground.release();
            leaveForeground.acquire();
            return 0;
        });
    });
    inForeground.acquire();
    // The foreground call ends only once the reader waits for it.
    std::thread ender([&] {
        eventually([&] { return wait.waits() > 0; });
        leaveForeground.release();
    });
    EXPECT_TRUE(gate.waitUntilBackgroundCallsCanRun());
    EXPECT_GT(wait.waits(), 0);
    foreground.join();
    ender.join();

    KeychainInteractionGate stuck(nullptr, 30ms);
    QSemaphore inStuck, leaveStuck;
    std::thread stuckForeground([&] {
        stuck.runForeground([&] {
            inStuck.release();
            leaveStuck.acquire();
            return 0;
        });
    });
    inStuck.acquire();
    EXPECT_FALSE(stuck.waitUntilBackgroundCallsCanRun());
    leaveStuck.release();
    stuckForeground.join();
}

TEST(KeychainInteractionGate, TheSystemGateIsOneForTheProcess)
{
    EXPECT_EQ(KeychainInteractionGate::system(), KeychainInteractionGate::system());
    EXPECT_EQ(KeychainInteractionGate::system()->startTimeout(), KeychainInteractionGate::defaultStartTimeout);
}

} // namespace
} // namespace vantory
