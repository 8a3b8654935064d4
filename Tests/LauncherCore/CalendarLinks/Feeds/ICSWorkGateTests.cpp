#include "LauncherCore/CalendarLinks/Feeds/ICSWorkGate.h"
#include "LauncherCore/CalendarLinks/Feeds/GatedRunner.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace vantory {
namespace {

// Records the grants of callback-style acquirers by name.
struct GrantLog {
    std::vector<std::pair<char, bool>> grants;

    ICSWorkGate::Grant grant(char name)
    {
        return [this, name](bool holds) { grants.emplace_back(name, holds); };
    }
};

using Grants = std::vector<std::pair<char, bool>>;

TEST(ICSWorkGate, WaitersAreServedInArrivalOrder)
{
    ICSWorkGate gate;
    GrantLog log;
    gate.acquire({}, log.grant('h'));
    EXPECT_EQ(log.grants, (Grants{{'h', true}}));
    gate.acquire({}, log.grant('a'));
    gate.acquire({}, log.grant('b'));
    gate.acquire({}, log.grant('c'));
    EXPECT_EQ(gate.waiterCount(), 3);
    // Nobody is served before the holder lets go, and each release hands the gate to exactly one.
    EXPECT_EQ(log.grants.size(), 1u);
    gate.release();
    EXPECT_EQ(log.grants, (Grants{{'h', true}, {'a', true}}));
    gate.release();
    gate.release();
    EXPECT_EQ(log.grants, (Grants{{'h', true}, {'a', true}, {'b', true}, {'c', true}}));
    EXPECT_TRUE(gate.isBusy());
    gate.release();
    EXPECT_FALSE(gate.isBusy());
    // A free gate is granted at once.
    gate.acquire({}, log.grant('d'));
    EXPECT_EQ(log.grants.back(), std::make_pair('d', true));
    EXPECT_TRUE(gate.isBusy());
}

TEST(ICSWorkGate, CancelledAcquirers)
{
    // Cancelled before asking a free gate: refused, and the gate stays free.
    ICSWorkGate gate;
    GrantLog log;
    CancellationToken early;
    early.cancel();
    gate.acquire(early, log.grant('x'));
    EXPECT_EQ(log.grants, (Grants{{'x', false}}));
    EXPECT_FALSE(gate.isBusy());

    // Cancelled while waiting: keeps its place, is refused only when its turn comes, and the waiter
    // behind it gets the gate in the same release, without a gap.
    log.grants.clear();
    CancellationToken waiting;
    gate.acquire({}, log.grant('h'));
    gate.acquire(waiting, log.grant('b'));
    gate.acquire({}, log.grant('c'));
    waiting.cancel();
    EXPECT_EQ(gate.waiterCount(), 2);
    EXPECT_EQ(log.grants, (Grants{{'h', true}}));
    gate.release();
    EXPECT_EQ(log.grants, (Grants{{'h', true}, {'b', false}, {'c', true}}));
    EXPECT_TRUE(gate.isBusy());
    EXPECT_EQ(gate.waiterCount(), 0);
    gate.release();
    EXPECT_FALSE(gate.isBusy());

    // Only cancelled waiters behind the holder: the gate ends free.
    log.grants.clear();
    CancellationToken gone;
    gate.acquire({}, log.grant('h'));
    gate.acquire(gone, log.grant('g'));
    gone.cancel();
    gate.release();
    EXPECT_EQ(log.grants, (Grants{{'h', true}, {'g', false}}));
    EXPECT_FALSE(gate.isBusy());
}

TEST(ICSWorkGate, CoroutinesResumeInTurn)
{
    ICSWorkGate gate;
    QCoro::Task<bool> first = gate.acquire(CancellationToken());
    EXPECT_TRUE(QCoro::waitFor(first));
    CancellationToken cancelled;
    QCoro::Task<bool> second = gate.acquire(cancelled);
    QCoro::Task<bool> third = gate.acquire(CancellationToken());
    cancelled.cancel();
    gate.release();
    EXPECT_FALSE(QCoro::waitFor(second));
    EXPECT_TRUE(QCoro::waitFor(third));
    gate.release();
    EXPECT_FALSE(gate.isBusy());

    // Cancelled after the hand-over but before it ran: it passes the gate on.
    QCoro::Task<bool> holder = gate.acquire(CancellationToken());
    EXPECT_TRUE(QCoro::waitFor(holder));
    CancellationToken late;
    QCoro::Task<bool> lateWaiter = gate.acquire(late);
    gate.release(); // hands over; the waiter resumes only on the event loop
    late.cancel();
    EXPECT_FALSE(QCoro::waitFor(lateWaiter));
    EXPECT_FALSE(gate.isBusy());
}

TEST(GatedRunner, RunsTheBodyOffThisThreadAndReleases)
{
    auto gate = std::make_shared<ICSWorkGate>();
    auto pool = std::make_shared<QThreadPool>();
    const GatedRunner runner(gate, GatedWork::load);
    QThread* const caller = QThread::currentThread();
    QCoro::Task<std::optional<bool>> run =
        runner.run<bool>({}, pool, [&] { return QThread::currentThread() != caller; });
    EXPECT_EQ(QCoro::waitFor(run), std::optional<bool>(true));
    EXPECT_FALSE(gate->isBusy());

    // Refused while waiting: nothing runs and the caller sees nothing.
    gate->acquire({}, [](bool) {});
    CancellationToken token;
    bool ran = false;
    QCoro::Task<std::optional<int>> refused = runner.run<int>(token, pool, [&] {
        ran = true;
        return 1;
    });
    token.cancel();
    gate->release();
    EXPECT_EQ(QCoro::waitFor(refused), std::nullopt);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(gate->isBusy());
}

// Eight threads take turns, some cancelling while they wait: holders never overlap, the gate goes
// to them strictly in arrival order, every acquire is answered exactly once, and a refusal only
// ever goes to a cancelled acquirer.
TEST(ICSWorkGate, KeepsArrivalOrderUnderConcurrentWorkers)
{
    constexpr int workers = 8;
    constexpr int rounds = 250;
    ICSWorkGate gate;
    std::atomic<int> holders{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> unanswered{false};
    std::atomic<bool> refusedLive{false};
    std::mutex orderMutex;
    std::vector<quint64> holderOrder;
    std::atomic<int> refusals{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            std::mt19937 random(1234 + w);
            for (int round = 0; round < rounds; ++round) {
                CancellationToken token;
                auto granted = std::make_shared<std::promise<bool>>();
                std::future<bool> answer = granted->get_future();
                const quint64 arrival = gate.acquire(token, [granted](bool holds) { granted->set_value(holds); });
                if (random() % 4 == 0)
                    token.cancel();
                if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                    unanswered = true;
                    return;
                }
                if (!answer.get()) {
                    if (!token.isCancelled())
                        refusedLive = true;
                    ++refusals;
                    continue;
                }
                if (holders.fetch_add(1) != 0)
                    overlapped = true;
                {
                    std::lock_guard lock(orderMutex);
                    holderOrder.push_back(arrival);
                }
                for (int pause = int(random() % 8); pause > 0; --pause)
                    std::this_thread::yield();
                holders.fetch_sub(1);
                gate.release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(unanswered);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(refusedLive);
    EXPECT_EQ(int(holderOrder.size()) + refusals, workers * rounds);
    EXPECT_TRUE(std::is_sorted(holderOrder.begin(), holderOrder.end()));
    EXPECT_EQ(std::adjacent_find(holderOrder.begin(), holderOrder.end()), holderOrder.end());
    EXPECT_FALSE(gate.isBusy());
}

} // namespace
} // namespace vantory
