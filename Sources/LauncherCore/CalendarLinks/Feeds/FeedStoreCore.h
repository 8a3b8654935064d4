#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkAdoptError.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkPreview.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkResult.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkStatus.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedCacheFiles.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedEvents.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedOccurrences.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedReadiness.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedRequest.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedResponse.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedStoreOptions.h"
#include "LauncherCore/CalendarLinks/Feeds/ICSWorkGate.h"
#include "LauncherCore/CalendarLinks/Feeds/KeyringReads.h"
#include "LauncherCore/CalendarLinks/Feeds/Ready.h"
#include "LauncherCore/CalendarLinks/Feeds/Work.h"
#include "LauncherCore/CalendarLinks/Feeds/WorkOutcome.h"
#include "SharedCore/CancellationToken.h"
#include "SharedCore/Url.h"
#include "SharedCore/Uuid.h"

#include <QCoro/QCoroTask>

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QThreadPool;

namespace vantory {

// The state of a calendar-link feed store and its operations, on the store's executor thread
// only (CalendarLinkFeedStore posts every call there). Downloads run on this thread's event loop;
// keyring reads on threads of their own, one per link at a time; parsing and expansion run on a
// worker pool while holding the store's gate, and report back here.
// Job tokens, feed versions, per-link removal generations and request numbers and a store-wide
// epoch make every superseded result harmless.
class FeedStoreCore final : public QObject, public std::enable_shared_from_this<FeedStoreCore> {
public:
    struct Feed {
        std::optional<QString> calendarName;
        std::optional<QString> calendarColorHex;
        qint64 version = 0;
    };
    struct Outcome {
        qint64 version = 0;
        bool isComplete = true;
    };

    explicit FeedStoreCore(FeedStoreOptions options);
    ~FeedStoreCore() override;

    // Made on the creating thread; call once on the executor thread before anything else. It
    // removes what writes cut off in an earlier run left in the cache folder.
    void startOnExecutor();
    // Cancels every job and download and closes the network session; on the executor thread,
    // before it stops.
    void shutdown();

    const std::shared_ptr<CalendarLinkSecretStoring>& secrets() const { return options_.secrets; }
    FeedReadiness& readiness() { return readiness_; }

    QCoro::Task<CalendarLinkResult<CalendarLinkPreview>> check(Url url, CancellationToken cancellation);
    QCoro::Task<bool> refresh(Uuid id, CancellationToken cancellation);
    QCoro::Task<std::optional<FeedEvents>> events(Uuid id);
    std::optional<FeedOccurrences> readyOccurrences(const Uuid& id, const DateInterval& window, const QTimeZone& zone,
                                                    const std::optional<QString>& ownerEmail);
    QCoro::Task<std::optional<FeedOccurrences>> occurrences(Uuid id, DateInterval window, QTimeZone zone,
                                                            std::optional<QString> ownerEmail);
    void setLinkStates(const QSet<Uuid>& enabled, const QSet<Uuid>& disabled);
    QCoro::Task<> settle();
    CalendarLinkStatus status(const Uuid& id) const { return files_.loadStatus(id); }
    void remove(const Uuid& id);
    std::optional<CalendarLinkAdoptError> adopt(const Uuid& from, const Uuid& to);
    void removeAll();
    QSet<Uuid> knownIDs() const;

private:
    void forget(const Uuid& id);
    // Links the store holds anything of in memory: feeds, statuses read, work and request counts.
    QSet<Uuid> idsInMemory() const;
    void adoptMemory(const Uuid& from, const Uuid& to);
    void ensureCurrent(const Uuid& id, const DateInterval& window, const QTimeZone& zone);
    void startWork(const Uuid& id, std::optional<qint64> version, const DateInterval& horizon, const QTimeZone& zone);
    void finish(const Uuid& id, qint64 token, FeedWork::WorkOutcome outcome);
    void recordExpansion(const Uuid& id, qint64 version, bool isComplete);
    bool cachedBodyTooComplex(const Uuid& id, const CalendarLinkStatus& status, bool rejected) const;
    void notifyReady(const Uuid& id) { readiness_.notify(id); }

    QCoro::Task<CalendarLinkResult<FeedResponse>> perform(FeedRequest request, CancellationToken cancellation);
    CalendarLinkFetchError checkFailed(const Url& url, CalendarLinkFetchError error) const;
    // Sets the error, saves and writes the refresh's failure line; the refresh then returns false.
    bool refreshFailed(const Uuid& id, const QString& host, CalendarLinkStatus status, CalendarLinkFetchError error);
    void log(const QString& message) const;

    FeedStoreOptions options_;
    FeedCacheFiles files_;
    KeyringReads keyringReads_;
    std::shared_ptr<ICSWorkGate> gate_;
    std::shared_ptr<QThreadPool> pool_;
    // The network session of the downloads in flight: made by the first, let go after the last.
    QNetworkAccessManager* session_ = nullptr;
    // Shut down: no download starts any more.
    bool closed_ = false;
    FeedReadiness readiness_;

    QHash<Uuid, Feed> feeds_;
    QHash<Uuid, QString> owners_;
    QHash<Uuid, FeedWork::Ready> ready_;
    QHash<Uuid, FeedWork::Work> work_;
    qint64 nextVersion_ = 0;
    qint64 nextToken_ = 0;
    QSet<Uuid> loadFailed_;
    QSet<Uuid> cacheUnreadable_;
    QSet<Uuid> cacheTooComplex_;
    QHash<qint64, QFuture<void>> inFlight_;
    QSet<Uuid> disabled_;
    QHash<Uuid, Outcome> outcomes_;
    QSet<Uuid> removed_;
    QHash<Uuid, qint64> generations_;
    QHash<Uuid, qint64> requestSequence_;
    qint64 epoch_ = 0;
    // Downloads in flight, so the store can stop them when it goes.
    QList<CancellationToken> downloads_;
};

} // namespace vantory
