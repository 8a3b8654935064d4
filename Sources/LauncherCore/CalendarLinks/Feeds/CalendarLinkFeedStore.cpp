/*
 * Forwards calls to a FeedStoreCore that lives on a thread owned by the store, and hands the
 * answers back through futures. For a queued call, a public coroutine packs its arguments into a
 * lambda, post queues that lambda to the core's thread, runOnExecutor awaits the core's task there
 * and fills a promise, and the public coroutine awaits the matching future. secrets and
 * setReadinessHandler skip this path and reach into the core directly. Queued lambdas and running
 * coroutines share ownership of the core, so it outlives the store object when work is still
 * pending.
 */
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"

#include "LauncherCore/CalendarLinks/Feeds/FeedStoreCore.h"

#include <QCoro/QCoroFuture>

#include <QFuture>
#include <QPromise>
#include <QThread>

namespace vantory {

namespace {

// The parameters are taken by value so that they live in the coroutine frame: the core and the
// operation's captures then last through every wait of the awaited task. Taken by reference, they
// would dangle after the first wait, when the lambda queued by post is gone.
template <typename T, typename Operation>
QCoro::Task<> runOnExecutor(std::shared_ptr<FeedStoreCore> core, Operation operation,
                            std::shared_ptr<QPromise<T>> promise)
{
    QCoro::Task<T> running = operation(*core);
    T value = co_await running;
    // The value goes in before finish, because the waiting coroutine reads it as soon as the
    // future ends.
    promise->addResult(std::move(value));
    promise->finish();
}

// Posts an operation to the store's thread; the future ends with its answer.
template <typename T, typename Operation>
QFuture<T> post(const std::shared_ptr<FeedStoreCore>& core, Operation operation)
{
    // QPromise cannot be copied, while the queued lambda passes its captures on by copy, hence the
    // shared pointer.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    // With the core as context object, the lambda runs on whichever thread the core lives in at
    // delivery: the store's own, or after stop the one that called stop, whose event loop must
    // then be running. The task returned by runOnExecutor is dropped on purpose: QCoro starts a
    // task at once and lets a dropped one run on, so the promise is still filled.
    QMetaObject::invokeMethod(
        core.get(), [core, operation, promise] { runOnExecutor<T>(core, operation, promise); }, Qt::QueuedConnection);
    return future;
}

// Wraps an answer that needs no wait.
template <typename T> QCoro::Task<T> ready(T value)
{
    // This coroutine never suspends, so the await in runOnExecutor goes straight on and the
    // promise is filled in the same turn of the event loop.
    co_return value;
}

} // namespace

CalendarLinkFeedStore::CalendarLinkFeedStore(FeedStoreOptions options)
    : thread_(std::make_unique<QThread>()),
      core_(std::make_shared<FeedStoreCore>(std::move(options)))
{
    thread_->setObjectName(QStringLiteral("CalendarLinkFeedStore"));
    // Qt lets an object be moved only from the thread it lives in, so this happens here, while the
    // core still belongs to the constructing thread.
    core_->moveToThread(thread_.get());
    thread_->start();
    // Blocks until startOnExecutor has returned on the new thread, so no call posted later can run
    // ahead of it.
    QMetaObject::invokeMethod(
        core_.get(), [core = core_] { core->startOnExecutor(); }, Qt::BlockingQueuedConnection);
}

CalendarLinkFeedStore::~CalendarLinkFeedStore()
{
    stop();
}

void CalendarLinkFeedStore::stop()
{
    // The destructor calls stop again after an explicit one. By then the core lives on the thread
    // that stopped it, and a second blocking call from that thread would deadlock.
    if (stopped_)
        return;
    stopped_ = true;
    // Stops the downloads and work on the store's thread, hands the state back to this thread (it
    // goes when the last call holding it lets go) and ends the thread.
    QThread* here = QThread::currentThread();
    // The move has to be made by the thread the core is leaving, hence inside the call. Qt takes
    // pending events along, so calls still queued are delivered on `here`. Because the call
    // blocks, stop must not be made from the store's own thread.
    QMetaObject::invokeMethod(
        core_.get(),
        [core = core_, here] {
            core->shutdown();
            core->moveToThread(here);
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    // A QThread must not be destroyed while it runs, so the destructor depends on this wait.
    thread_->wait();
}

const std::shared_ptr<CalendarLinkSecretStoring>& CalendarLinkFeedStore::secrets() const
{
    return core_->secrets();
}

QCoro::Task<CalendarLinkResult<CalendarLinkPreview>> CalendarLinkFeedStore::check(Url url,
                                                                                  CancellationToken cancellation)
{
    // QCoro tasks start eagerly, so the work is queued when check is called, not when its task is
    // awaited.
    QFuture<CalendarLinkResult<CalendarLinkPreview>> answer = post<CalendarLinkResult<CalendarLinkPreview>>(
        core_, [url, cancellation](FeedStoreCore& core) { return core.check(url, cancellation); });
    CalendarLinkResult<CalendarLinkPreview> result = co_await answer;
    co_return result;
}

QCoro::Task<bool> CalendarLinkFeedStore::refresh(Uuid id, CancellationToken cancellation)
{
    QFuture<bool> answer =
        post<bool>(core_, [id, cancellation](FeedStoreCore& core) { return core.refresh(id, cancellation); });
    const bool changed = co_await answer;
    co_return changed;
}

QCoro::Task<std::optional<FeedEvents>> CalendarLinkFeedStore::events(Uuid id)
{
    QFuture<std::optional<FeedEvents>> answer =
        post<std::optional<FeedEvents>>(core_, [id](FeedStoreCore& core) { return core.events(id); });
    std::optional<FeedEvents> result = co_await answer;
    co_return result;
}

QCoro::Task<std::optional<FeedOccurrences>> CalendarLinkFeedStore::readyOccurrences(Uuid id, DateInterval window,
                                                                                    QTimeZone zone,
                                                                                    std::optional<QString> ownerEmail)
{
    QFuture<std::optional<FeedOccurrences>> answer =
        post<std::optional<FeedOccurrences>>(core_, [id, window, zone, ownerEmail](FeedStoreCore& core) {
            // The core answers here without a wait; in occurrences it returns a task, which may
            // suspend and let other queued calls run in between.
            return ready(core.readyOccurrences(id, window, zone, ownerEmail));
        });
    std::optional<FeedOccurrences> result = co_await answer;
    co_return result;
}

QCoro::Task<std::optional<FeedOccurrences>> CalendarLinkFeedStore::occurrences(Uuid id, DateInterval window,
                                                                               QTimeZone zone,
                                                                               std::optional<QString> ownerEmail)
{
    QFuture<std::optional<FeedOccurrences>> answer =
        post<std::optional<FeedOccurrences>>(core_, [id, window, zone, ownerEmail](FeedStoreCore& core) {
            return core.occurrences(id, window, zone, ownerEmail);
        });
    std::optional<FeedOccurrences> result = co_await answer;
    co_return result;
}

void CalendarLinkFeedStore::setReadinessHandler(FeedReadiness::Handler handler)
{
    // Not posted, so the handler is passed on before this returns, ahead of calls still queued.
    core_->readiness().setHandler(std::move(handler));
}

QCoro::Task<> CalendarLinkFeedStore::setLinkStates(QSet<Uuid> enabled, QSet<Uuid> disabled)
{
    QFuture<bool> done = post<bool>(core_, [enabled, disabled](FeedStoreCore& core) {
        core.setLinkStates(enabled, disabled);
        // The value means nothing: post needs a result to put in the promise, and the caller only
        // waits for the end.
        return ready(true);
    });
    co_await done;
}

QCoro::Task<> CalendarLinkFeedStore::settle()
{
    QFuture<bool> done = post<bool>(core_, [](FeedStoreCore& core) -> QCoro::Task<bool> {
        QCoro::Task<> settling = core.settle();
        co_await settling;
        co_return true;
    });
    co_await done;
}

QCoro::Task<CalendarLinkStatus> CalendarLinkFeedStore::status(Uuid id)
{
    QFuture<CalendarLinkStatus> answer =
        post<CalendarLinkStatus>(core_, [id](FeedStoreCore& core) { return ready(core.status(id)); });
    CalendarLinkStatus result = co_await answer;
    co_return result;
}

QCoro::Task<> CalendarLinkFeedStore::remove(Uuid id)
{
    QFuture<bool> done = post<bool>(core_, [id](FeedStoreCore& core) {
        core.remove(id);
        return ready(true);
    });
    co_await done;
}

QCoro::Task<std::optional<CalendarLinkAdoptError>> CalendarLinkFeedStore::adopt(Uuid from, Uuid to)
{
    QFuture<std::optional<CalendarLinkAdoptError>> answer = post<std::optional<CalendarLinkAdoptError>>(
        core_, [from, to](FeedStoreCore& core) { return ready(core.adopt(from, to)); });
    const std::optional<CalendarLinkAdoptError> result = co_await answer;
    co_return result;
}

QCoro::Task<> CalendarLinkFeedStore::removeAll()
{
    QFuture<bool> done = post<bool>(core_, [](FeedStoreCore& core) {
        core.removeAll();
        return ready(true);
    });
    co_await done;
}

QCoro::Task<QSet<Uuid>> CalendarLinkFeedStore::knownIDs()
{
    // The set is a snapshot taken at this call's turn in the queue; links may come or go before
    // the caller resumes.
    QFuture<QSet<Uuid>> answer = post<QSet<Uuid>>(core_, [](FeedStoreCore& core) { return ready(core.knownIDs()); });
    QSet<Uuid> result = co_await answer;
    co_return result;
}

} // namespace vantory
