#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace vantory {

// Where calls of a secret store run when the caller is the GUI thread: the keyring can block for
// as long as a slow daemon or a prompt takes, and the interface must never freeze meanwhile.
//     const CalendarLinkSecretRead read = co_await KeyringWorkers::run([store, id] { return store->read(id, true); });
// The future's result comes back on the awaiting thread. Idle workers end after half a minute.
namespace KeyringWorkers {

// Never destroyed: a call still blocked in the keyring must not hold up the end of the process.
QThreadPool* pool();
// Threads without a fixed number, for callers that keep the number of their calls small
// themselves (the feed store's reads: one per link at a time), so a call starts at once and never
// queues behind calls that hang. Never destroyed either.
QThreadPool* unqueuedPool();

template <typename Call> auto run(Call&& call)
{
    return QtConcurrent::run(pool(), std::forward<Call>(call));
}

// Starts the call at once on a thread of `unqueuedPool()`.
template <typename Call> auto runAtOnce(Call&& call)
{
    return QtConcurrent::run(unqueuedPool(), std::forward<Call>(call));
}

} // namespace KeyringWorkers
} // namespace vantory
