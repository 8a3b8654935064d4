#pragma once

#include "LauncherCore/CalendarLinks/Feeds/GatedWork.h"
#include "LauncherCore/CalendarLinks/Feeds/ICSWorkGate.h"
#include "SharedCore/CancellationToken.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <memory>
#include <optional>

namespace vantory {

// Runs one piece of synchronous feed work (reading a body, parsing, preparing) under a store's
// gate: waits for the gate, runs the work on the worker pool so the caller's thread stays free,
// and releases the gate on every path after it was granted.
class GatedRunner {
public:
    GatedRunner(std::shared_ptr<ICSWorkGate> gate, GatedWork kind) : gate_(std::move(gate)), kind_(kind) { }

    GatedWork kind() const { return kind_; }

    // The work's result, or nothing when the gate was refused because `token` was cancelled
    // while waiting (callers treat that as cancellation).
    template <typename T>
    QCoro::Task<std::optional<T>> run(CancellationToken token, std::shared_ptr<QThreadPool> pool,
                                      std::function<T()> body) const
    {
        // Copied before the first suspension: the runner may be a temporary.
        const std::shared_ptr<ICSWorkGate> gate = gate_;
        QCoro::Task<bool> acquiring = gate->acquire(token);
        const bool holds = co_await acquiring;
        if (!holds)
            co_return std::nullopt;
        QFuture<T> working = QtConcurrent::run(pool.get(), std::move(body));
        T result = co_await working;
        gate->release();
        co_return std::optional<T>(std::move(result));
    }

    // The same with every step off the caller's thread, so a caller that must stay responsive
    // (the feed store's executor) never blocks: `before` runs on the pool just before the wait
    // (the store's before-parse hook), and the grant hands the body to the pool. The future gives
    // nothing when the gate was refused.
    template <typename T>
    QFuture<std::optional<T>> start(CancellationToken token, std::shared_ptr<QThreadPool> pool,
                                    std::function<void()> before, std::function<T()> body) const
    {
        auto promise = std::make_shared<QPromise<std::optional<T>>>();
        promise->start();
        QFuture<std::optional<T>> future = promise->future();
        const std::shared_ptr<ICSWorkGate> gate = gate_;
        pool->start([gate, token, pool, before = std::move(before), body = std::move(body), promise] {
            if (before)
                before();
            gate->acquire(token, [gate, pool, body, promise](bool holds) {
                if (!holds) {
                    promise->addResult(std::optional<T>());
                    promise->finish();
                    return;
                }
                // The grant may come on the releasing thread: the body runs on the pool.
                pool->start([gate, body, promise] {
                    std::optional<T> result(body());
                    gate->release();
                    promise->addResult(std::move(result));
                    promise->finish();
                });
            });
        });
        return future;
    }

private:
    std::shared_ptr<ICSWorkGate> gate_;
    GatedWork kind_;
};

} // namespace vantory
