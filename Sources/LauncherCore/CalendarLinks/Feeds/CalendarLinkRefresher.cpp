#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkRefresher.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "SettingsCore/Storage/SettingsStore.h"

#include <QCoro/QCoroFuture>

#include <QMutex>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QTimer>

#include <vector>

namespace vantory {

// The store calls its readiness handler on its own thread; this hands each report to the
// refresher's thread for as long as the refresher exists.
struct CalendarLinkRefresher::ReadinessRelay {
    QMutex mutex;
    CalendarLinkRefresher* target = nullptr;

    void post()
    {
        // Held while posting, so the refresher cannot go away in between; events posted to it
        // are dropped when it does.
        QMutexLocker lock(&mutex);
        if (!target)
            return;
        CalendarLinkRefresher* refresher = target;
        QMetaObject::invokeMethod(
            refresher,
            [refresher] {
                if (!refresher->isStopped_ && refresher->onChange_)
                    refresher->onChange_();
            },
            Qt::QueuedConnection);
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        target = nullptr;
    }
};

CalendarLinkRefresher::CalendarLinkRefresher(std::shared_ptr<CalendarLinkFeedStore> store, SettingsStore& settingsStore,
                                             std::function<void()> onChange, CalendarLinkRefreshTriggers triggers,
                                             std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      settingsStore_(settingsStore),
      onChange_(std::move(onChange)),
      triggers_(std::move(triggers)),
      interval_(interval),
      readiness_(std::make_shared<ReadinessRelay>())
{
    readiness_->target = this;
}

CalendarLinkRefresher::~CalendarLinkRefresher()
{
    readiness_->clear();
    stop();
}

CalendarLinkRefresher::LinkStates CalendarLinkRefresher::linkStates(const VantorySettings& settings)
{
    LinkStates states;
    for (const CalendarLink& link : settings.calendars.calendarLinks) {
        if (settings.calendars.isCalendarLinkEnabled(link.calendarID()))
            states.enabled.insert(link.id);
        else
            states.disabled.insert(link.id);
    }
    return states;
}

void CalendarLinkRefresher::start()
{
    if (timer_)
        return;
    isStopped_ = false;

    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(interval_);
    // A feed does not need the exact second; coarse timers let the system batch wake-ups.
    timer_->setTimerType(Qt::CoarseTimer);
    connect(timer_.get(), &QTimer::timeout, this, [this] { startRefreshAll(); });
    timer_->start();

    const QPointer<CalendarLinkRefresher> self(this);
    if (triggers_.observeWake)
        wakeObserver_ = triggers_.observeWake([self] {
            if (self)
                self->startRefreshAll();
        });
    if (triggers_.monitorNetworkPath)
        // Always through the event loop: the first report may come while this is still starting,
        // and a watcher may report from another thread.
        pathMonitor_ = triggers_.monitorNetworkPath([self](bool satisfied) {
            if (self)
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, satisfied] {
                        if (self)
                            self->networkPathChanged(satisfied);
                    },
                    Qt::QueuedConnection);
        });

    const LinkStates current = linkStates(settingsStore_.settings());
    lastStates_ = current;
    lastEnabled_ = current.enabled;
    settingsSubscription_ = std::make_unique<QObject>();
    // The subscription delivers the current settings at once; those are handled below.
    settingsStore_.subscribe(settingsSubscription_.get(),
                             [this, first = true](const VantorySettings& settings) mutable {
                                 if (std::exchange(first, false))
                                     return;
                                 settingsChanged(settings);
                             });

    store_->setReadinessHandler([relay = readiness_](const Uuid&) { relay->post(); });

    const QFuture<void> pushed = updateLinkStates(current);
    launchRefresh(pushed, current.enabled);
}

void CalendarLinkRefresher::stop()
{
    isStopped_ = true;
    awaitingFetch_.clear();
    // Taken out first: a cancelled download may finish while the others are being cancelled.
    const QHash<Uuid, std::shared_ptr<Flight>> running = std::exchange(inFlight_, {});
    for (const std::shared_ptr<Flight>& flight : running)
        flight->cancellation.cancel();
    timer_.reset();
    wakeObserver_.reset();
    pathMonitor_.reset();
    networkWasSatisfied_.reset();
    settingsSubscription_.reset();
}

QCoro::Task<> CalendarLinkRefresher::refreshAll()
{
    const LinkStates states = linkStates(settingsStore_.settings());
    auto refreshing = refresh(enabledLinksInOrder(states.enabled));
    co_await refreshing;
}

QCoro::Task<> CalendarLinkRefresher::refresh(QList<Uuid> ids)
{
    const CalendarSettings& calendars = settingsStore_.settings().calendars;
    QList<Uuid> wanted;
    for (const Uuid& id : ids)
        if (calendars.isCalendarLinkEnabled(CalendarLink::calendarID(id)))
            wanted.append(id);
    if (isStopped_ || wanted.isEmpty())
        co_return;
    // Every child starts at once and reports its change itself as it finishes; this only waits
    // for them all.
    std::vector<QCoro::Task<>> children;
    children.reserve(wanted.size());
    for (const Uuid& id : wanted)
        children.push_back(refreshChild(id));
    for (const QCoro::Task<>& child : children)
        co_await child;
}

QCoro::Task<> CalendarLinkRefresher::refreshChild(Uuid id)
{
    const QPointer<CalendarLinkRefresher> self(this);
    auto fetching = fetch(id);
    const bool changed = co_await fetching;
    if (self && changed && !self->isStopped_ && self->onChange_)
        self->onChange_();
}

QCoro::Task<bool> CalendarLinkRefresher::fetch(Uuid id)
{
    if (const std::shared_ptr<Flight> running = inFlight_.value(id)) {
        // Only the caller that started the download reports its change.
        const QFuture<bool> result = running->result;
        co_await result;
        co_return false;
    }
    if (isStopped_)
        co_return false;

    const QPointer<CalendarLinkRefresher> self(this);
    const std::shared_ptr<CalendarLinkFeedStore> store = store_;
    auto flight = std::make_shared<Flight>();
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    flight->result = promise->future();
    inFlight_.insert(id, flight);

    auto downloading = store->refresh(id, flight->cancellation);
    const bool changed = co_await downloading;
    promise->addResult(changed);
    promise->finish();
    if (!self)
        co_return false;
    if (inFlight_.value(id) == flight)
        inFlight_.remove(id);
    co_return changed && !isStopped_;
}

QFuture<void> CalendarLinkRefresher::updateLinkStates(LinkStates states)
{
    const quint64 generation = ++linkStateGeneration_;
    const std::optional<QFuture<void>> previous = linkStateUpdate_;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> done = promise->future();
    linkStateUpdate_ = done;
    // Runs from the event loop, never inside the settings change that asked for it: changes made
    // one after another reach it together, and only the newest is pushed.
    QMetaObject::invokeMethod(
        this,
        [this, previous, generation, states = std::move(states), promise] {
            [](QPointer<CalendarLinkRefresher> self, std::optional<QFuture<void>> previous, quint64 generation,
               LinkStates states, std::shared_ptr<QPromise<void>> promise) -> QCoro::Task<> {
                const auto finish = qScopeGuard([promise] { promise->finish(); });
                auto pushing = self->pushLinkStates(std::move(previous), generation, std::move(states));
                co_await pushing;
            }(QPointer(this), previous, generation, states, promise);
        },
        Qt::QueuedConnection);
    return done;
}

QCoro::Task<> CalendarLinkRefresher::pushLinkStates(std::optional<QFuture<void>> previous, quint64 generation,
                                                    LinkStates states)
{
    const QPointer<CalendarLinkRefresher> self(this);
    // Updates reach the store strictly in the order they were made.
    if (previous) {
        const QFuture<void> earlier = *previous;
        co_await earlier;
    }
    if (!self || isStopped_ || generation != linkStateGeneration_)
        co_return;
    const std::shared_ptr<CalendarLinkFeedStore> store = store_;
    auto pushing = store->setLinkStates(states.enabled, states.disabled);
    co_await pushing;
    if (!self)
        co_return;
    const QSet<Uuid> due = states.enabled & awaitingFetch_;
    // A link enabled and disabled again before its update ran is not downloaded.
    if (generation == linkStateGeneration_)
        awaitingFetch_.clear();
    else
        awaitingFetch_.subtract(due);
    if (!due.isEmpty())
        refresh(QList<Uuid>(due.cbegin(), due.cend()));
}

QCoro::Task<> CalendarLinkRefresher::launchRefresh(QFuture<void> statesPushed, QSet<Uuid> enabled)
{
    const QPointer<CalendarLinkRefresher> self(this);
    co_await statesPushed;
    if (!self)
        co_return;
    // Links enabled meanwhile are downloaded by their link-state update instead.
    QList<Uuid> ids;
    for (const Uuid& id : enabledLinksInOrder(enabled))
        if (!awaitingFetch_.contains(id))
            ids.append(id);
    auto refreshing = refresh(ids);
    co_await refreshing;
}

void CalendarLinkRefresher::settingsChanged(const VantorySettings& settings)
{
    LinkStates states = linkStates(settings);
    if (lastStates_ == states)
        return;
    lastStates_ = states;
    awaitingFetch_.unite(states.enabled - lastEnabled_);
    lastEnabled_ = states.enabled;
    updateLinkStates(std::move(states));
}

void CalendarLinkRefresher::networkPathChanged(bool satisfied)
{
    const std::optional<bool> before = std::exchange(networkWasSatisfied_, satisfied);
    // The first report after start only says how things are; a return after a loss downloads.
    if (satisfied && before == false && !isStopped_)
        startRefreshAll();
}

void CalendarLinkRefresher::startRefreshAll()
{
    if (!isStopped_)
        refreshAll();
}

QList<Uuid> CalendarLinkRefresher::enabledLinksInOrder(const QSet<Uuid>& among) const
{
    QList<Uuid> ids;
    for (const CalendarLink& link : settingsStore_.settings().calendars.calendarLinks)
        if (among.contains(link.id))
            ids.append(link.id);
    return ids;
}

} // namespace vantory
