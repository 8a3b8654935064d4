#include "Platform/Eds/EdsCalendarWatches.h"

#include "Platform/Eds/EdsDeadline.h"
#include "Platform/Eds/EdsErrorText.h"
#include "Platform/Eds/EdsGObject.h"
#include "SharedCore/FileLogger.h"

#include <libecal/libecal.h>

#include <QHash>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace vantory {

struct EdsCalendarWatches::State {
    struct Request {
        bool done = false;
        bool started = false;
    };
    struct Watch {
        // The view refers to its client weakly.
        std::shared_ptr<ECalClient> client;
        ECalClientView* view = nullptr;
        // Until the view has taken what the calendar holds: the request waiting for it, whose
        // cancellable gives up on it, and whether the watch is made anew.
        std::shared_ptr<Request> pending;
        std::shared_ptr<GCancellable> cancellable;
        bool anew = false;
    };

    // Guards the requests and the two flags.
    std::mutex mutex;
    std::condition_variable progressed;
    bool stopping = false;
    bool ended = false;
    // The thread's own.
    QHash<QString, Watch> watches;
    // Held by each view's signal handlers as well: libecal reports a view's changes on a main
    // context of its choice, which may run a handler while the view is let go here. The handler runs
    // with the mutex held, so that once it is replaced no call of the one before is still running.
    struct Notifier {
        std::mutex mutex;
        ChangeHandler handler;
    };
    std::shared_ptr<Notifier> notifier = std::make_shared<Notifier>();
    // What each view's signal handlers hold: the notifier and the calendar watched.
    struct ViewNotifier {
        std::shared_ptr<Notifier> notifier;
        QString uid;
    };

    // On the thread, once it stops.
    void end()
    {
        const QStringList uids = watches.keys();
        for (const QString& uid : uids)
            release(uid);
        {
            const std::lock_guard lock(mutex);
            ended = true;
        }
        progressed.notify_all();
    }

    static void notify(Notifier& notifier, const QString& uid)
    {
        const std::lock_guard lock(notifier.mutex);
        if (notifier.handler)
            notifier.handler(uid);
    }

    static void onObjectsChanged(ECalClientView*, gpointer, gpointer data)
    {
        const auto* view = static_cast<const ViewNotifier*>(data);
        notify(*view->notifier, view->uid);
    }

    // After the last run of the handler.
    static void dropNotifier(gpointer data, GClosure*) { delete static_cast<ViewNotifier*>(data); }

    static void onComplete(ECalClientView* view, const GError* error, gpointer self)
    {
        static_cast<State*>(self)->completed(view, error);
    }

    void disconnect(ECalClientView* view)
    {
        g_signal_handlers_disconnect_matched(view, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                             reinterpret_cast<gpointer>(&State::onObjectsChanged), nullptr);
        g_signal_handlers_disconnect_by_data(view, this);
    }

    void release(const QString& uid)
    {
        const auto found = watches.constFind(uid);
        if (found == watches.cend())
            return;
        const std::shared_ptr<Request> pending = found->pending;
        disconnect(found->view);
        // Without a stop, which would wait on a backend that may not answer: the view's disposal
        // asks the backend to stop and drop it, and waits for nothing.
        g_object_unref(found->view);
        watches.erase(found);
        if (pending)
            answer(*pending, uid, false, false);
    }

    // The request to watch calendar `uid` is answered: whether its watch started. A watch made anew
    // reports a change once started, since nothing watched the calendar meanwhile.
    void answer(Request& request, const QString& uid, bool started, bool anew)
    {
        {
            const std::lock_guard lock(mutex);
            request.done = true;
            request.started = started;
        }
        progressed.notify_all();
        if (started && anew)
            notify(*notifier, uid);
    }

    // The view has taken what the calendar holds, or failed to: from now on it reports every change.
    void completed(ECalClientView* view, const GError* error)
    {
        const auto found =
            std::find_if(watches.begin(), watches.end(), [&](const Watch& watch) { return watch.view == view; });
        if (found == watches.end() || !found->pending)
            return;
        const QString uid = found.key();
        const std::shared_ptr<Request> request = std::exchange(found->pending, nullptr);
        const std::shared_ptr<GCancellable> cancellable = std::exchange(found->cancellable, nullptr);
        const bool anew = found->anew;
        const bool givenUp = isStopping() || g_cancellable_is_cancelled(cancellable.get());
        if (error || givenUp) {
            if (!givenUp)
                logNotWatched(uid, error);
            release(uid);
        }
        answer(*request, uid, !error && !givenUp, anew);
    }

    static void logNotWatched(const QString& uid, const GError* error)
    {
        FileLogger(LogCategory::systemCalendar)
            .notice(
                QStringLiteral("Changes of calendar %1 are not watched: %2").arg(uid, EdsErrorText::describe(error)));
    }

    bool isStopping()
    {
        const std::lock_guard lock(mutex);
        return stopping;
    }

    void make(const QString& uid, const std::shared_ptr<ECalClient>& client,
              const std::shared_ptr<GCancellable>& cancellable, bool anew, const std::shared_ptr<Request>& request)
    {
        release(uid);
        if (!isStopping() && !g_cancellable_is_cancelled(cancellable.get())) {
            ECalClientView* view = nullptr;
            GError* error = nullptr;
            if (e_cal_client_get_view_sync(client.get(), "#t", &view, cancellable.get(), &error)) {
                // Each call below waits, uncancelled, for as long as a frozen backend holds it: once
                // the read has given up on the watch, or the store stops, no more of them are made,
                // so that the watches of other calendars wait behind one such call at most.
                const auto givenUp = [&] { return isStopping() || g_cancellable_is_cancelled(cancellable.get()); };
                // Only later changes matter, and only that they happened: the contents are read directly.
                e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
                GSList uidOnly{const_cast<char*>("UID"), nullptr};
                if (!givenUp())
                    e_cal_client_view_set_fields_of_interest(view, &uidOnly, nullptr);
                for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
                    g_signal_connect_data(view, signal, G_CALLBACK(&State::onObjectsChanged),
                                          new ViewNotifier{notifier, uid}, &State::dropNotifier, GConnectFlags(0));
                g_signal_connect(view, "complete", G_CALLBACK(&State::onComplete), this);
                if (!givenUp())
                    e_cal_client_view_start(view, &error);
                if (error || givenUp()) {
                    disconnect(view);
                    g_object_unref(view);
                } else {
                    // A started view first takes what the calendar holds, on a thread of the
                    // backend's, and reports no event added until it has ("complete"): the watch has
                    // started only then, so that an event added meanwhile is in the read after it.
                    watches.insert(uid, {client, view, request, cancellable, anew});
                    return;
                }
            }
            if (error && !g_cancellable_is_cancelled(cancellable.get()) && !isStopping())
                logNotWatched(uid, error);
            g_clear_error(&error);
        }
        answer(*request, uid, false, false);
    }
};

EdsCalendarWatches::EdsCalendarWatches()
    : state_(std::make_shared<State>()),
      thread_([state = state_] { state->end(); })
{
}

EdsCalendarWatches::~EdsCalendarWatches()
{
    stop();
}

bool EdsCalendarWatches::watch(const QString& uid, ECalClient* client, GCancellable* cancellable, bool anew)
{
    auto request = std::make_shared<State::Request>();
    const bool posted = thread_.post([state = state_, uid, client = EdsGObject::held(client),
                                      cancellable = EdsGObject::held(cancellable), anew,
                                      request] { state->make(uid, client, cancellable, anew, request); });
    if (!posted)
        return false;
    // A thread that ended at a stop made just now leaves the request undone.
    return EdsDeadline::waitUnlessCancelled(state_->mutex, state_->progressed, cancellable,
                                            [&] { return request->done || state_->ended; })
           && request->started;
}

void EdsCalendarWatches::unwatch(const QString& uid)
{
    thread_.post([state = state_, uid] { state->release(uid); });
}

void EdsCalendarWatches::stop()
{
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    thread_.stop();
}

bool EdsCalendarWatches::finish(std::chrono::steady_clock::time_point deadline)
{
    return thread_.finish(deadline);
}

void EdsCalendarWatches::notifyChanged()
{
    State::notify(*state_->notifier, QString());
}

void EdsCalendarWatches::setChangeHandler(ChangeHandler handler)
{
    const std::lock_guard lock(state_->notifier->mutex);
    state_->notifier->handler = std::move(handler);
}

} // namespace vantory
