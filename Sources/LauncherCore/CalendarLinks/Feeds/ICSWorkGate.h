#pragma once

#include "SharedCore/CancellationToken.h"

#include <QCoro/QCoroTask>

#include <QMutex>
#include <QtGlobal>

#include <deque>
#include <functional>

namespace vantory {

// Lets one parse or expansion of feed data run at a time in a feed store: whoever wants to parse
// waits for the gate, works while holding it and hands it on. Waiters are served strictly in
// arrival order, and ownership passes from a holder straight to the first waiter, so the gate is
// never free while anyone waits. A waiter whose work was cancelled keeps its place; when its turn
// comes it is told it did not get the gate, and the gate moves on to the next waiter at once.
// Safe to use from any thread.
class ICSWorkGate {
public:
    // Called exactly once per acquire: true when the caller now holds the gate (and must call
    // release() exactly once), false when its token was cancelled (it holds nothing).
    using Grant = std::function<void(bool holds)>;

    ICSWorkGate() = default;
    ICSWorkGate(const ICSWorkGate&) = delete;
    ICSWorkGate& operator=(const ICSWorkGate&) = delete;

    // Calls `grant` at once, on this thread, when the gate is free; otherwise queues the caller
    // and the release() that hands it the gate calls `grant`, on the releasing thread. Returns the
    // caller's arrival number (1, 2, ...), which tells the order in which waiters will be served.
    quint64 acquire(const CancellationToken& token, Grant grant);
    // The same for a coroutine, which resumes on its own thread's event loop.
    QCoro::Task<bool> acquire(CancellationToken token);

    // Hands the gate to the first waiter that was not cancelled, or frees it. Only the holder calls
    // this; the gate does not check who does.
    void release();

    bool isBusy() const;
    qsizetype waiterCount() const;

private:
    struct Waiter {
        CancellationToken token;
        Grant grant;
    };

    mutable QMutex mutex_;
    bool busy_ = false;
    std::deque<Waiter> waiters_;
    quint64 arrivals_ = 0;
};

} // namespace vantory
