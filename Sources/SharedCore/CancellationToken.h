#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace vantory {

// A request to stop, shared between the code that starts a piece of work and the work itself,
// which may run on another thread. Copies share one state; cancelling is final. Work asks
// `isCancelled()` at its own checkpoints, or registers a callback (to abort a network reply, say).
class CancellationToken {
public:
    using Callback = std::function<void()>;

    CancellationToken();

    // Sets the flag, then runs the registered callbacks once, on the calling thread.
    void cancel() const;
    bool isCancelled() const;

    // Registers a callback for cancel(); when the token is cancelled already it runs at once, here.
    // The id removes it again (0 when it ran at once).
    quint64 onCancel(Callback callback) const;
    void removeCallback(quint64 id) const;

    friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a.state_ == b.state_; }

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vantory
