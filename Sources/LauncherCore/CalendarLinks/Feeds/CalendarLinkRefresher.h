#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkRefreshTriggers.h"
#include "SettingsCore/Record/VantorySettings.h"
#include "SharedCore/CancellationToken.h"
#include "SharedCore/Uuid.h"

#include <QCoro/QCoroTask>

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace vantory {

class CalendarLinkFeedStore;
class SettingsStore;

// Decides when the calendar-link feeds are downloaded again: every 15 minutes, after a wake, when
// the network comes back, when a link is enabled and when asked. It keeps the feed store told which
// links are enabled, downloads each link at most once at a time whoever asks, and calls `onChange`
// when a feed changed or became ready. The downloads, the cache and the change test belong to the
// store. GUI thread only.
class CalendarLinkRefresher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultInterval = std::chrono::seconds(900);

    struct LinkStates {
        QSet<Uuid> enabled;
        QSet<Uuid> disabled;
        friend bool operator==(const LinkStates&, const LinkStates&) = default;
    };

    // `store` and `settingsStore` must outlive the refresher. Nothing runs until `start()`.
    CalendarLinkRefresher(std::shared_ptr<CalendarLinkFeedStore> store, SettingsStore& settingsStore,
                          std::function<void()> onChange, CalendarLinkRefreshTriggers triggers = {},
                          std::chrono::milliseconds interval = defaultInterval, QObject* parent = nullptr);
    ~CalendarLinkRefresher() override;

    // The timer, the wake and network watches, the settings subscription and the readiness
    // handler; then the store learns the link states and every enabled link is downloaded once.
    // Nothing when started already.
    void start();
    // Ends all of them and cancels the running downloads; `start()` sets them up again.
    void stop();
    bool isStarted() const { return timer_ != nullptr; }
    // Whether a download started here is still running.
    bool isRefreshing() const { return !inFlight_.isEmpty(); }

    // Downloads every enabled link of the current settings.
    QCoro::Task<> refreshAll();
    // Downloads the given links that are still enabled, all at once; `onChange` once per link
    // that changed, as each finishes.
    QCoro::Task<> refresh(QList<Uuid> ids);
    // "Refresh now" for one link, as after saving it in the settings.
    QCoro::Task<> refresh(Uuid linkID) { return refresh(QList<Uuid>{linkID}); }

    static LinkStates linkStates(const VantorySettings& settings);

private:
    struct Flight {
        QFuture<bool> result;
        CancellationToken cancellation;
    };

    QCoro::Task<bool> fetch(Uuid id);
    QCoro::Task<> refreshChild(Uuid id);
    QFuture<void> updateLinkStates(LinkStates states);
    QCoro::Task<> pushLinkStates(std::optional<QFuture<void>> previous, quint64 generation, LinkStates states);
    QCoro::Task<> launchRefresh(QFuture<void> statesPushed, QSet<Uuid> enabled);
    void settingsChanged(const VantorySettings& settings);
    void networkPathChanged(bool satisfied);
    void startRefreshAll();
    QList<Uuid> enabledLinksInOrder(const QSet<Uuid>& among) const;

    struct ReadinessRelay;

    const std::shared_ptr<CalendarLinkFeedStore> store_;
    SettingsStore& settingsStore_;
    const std::function<void()> onChange_;
    const CalendarLinkRefreshTriggers triggers_;
    const std::chrono::milliseconds interval_;
    std::unique_ptr<QTimer> timer_;
    std::unique_ptr<QObject> wakeObserver_;
    std::unique_ptr<QObject> pathMonitor_;
    std::optional<bool> networkWasSatisfied_;
    // Ends the settings subscription when destroyed.
    std::unique_ptr<QObject> settingsSubscription_;
    std::optional<LinkStates> lastStates_;
    QSet<Uuid> lastEnabled_;
    QHash<Uuid, std::shared_ptr<Flight>> inFlight_;
    bool isStopped_ = false;
    std::optional<QFuture<void>> linkStateUpdate_;
    quint64 linkStateGeneration_ = 0;
    QSet<Uuid> awaitingFetch_;
    std::shared_ptr<ReadinessRelay> readiness_;
};

} // namespace vantory
