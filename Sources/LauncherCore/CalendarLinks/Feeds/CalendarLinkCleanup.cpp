#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"

#include "LauncherCore/CalendarLinks/Feeds/KeychainStatus.h"
#include "LauncherCore/CalendarLinks/Feeds/KeyringWorkers.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/FileLogger.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>

namespace vantory::CalendarLinkCleanup {

namespace {

using namespace std::chrono_literals;

struct Request {
    KeepFunction keep;
    std::shared_ptr<CalendarLinkSecretStoring> secrets;
    QPointer<SettingsStore> settingsStore;
    LogFunction log;
};

// The queue of passes of one feed store.
struct Coalescer {
    // The feed store was destroyed: its passes touch it no more.
    bool feedStoreGone = false;
    std::optional<Request> request; // the newest request no pass has taken yet
    std::optional<QFuture<void>> queued; // the pass made that has not yet taken its request
    quint64 queuedGeneration = 0;
    std::optional<QFuture<void>> tail; // the newest pass made; the next one waits for it
    quint64 generation = 0;
};

struct State {
    QHash<const CalendarLinkCacheCleaning*, std::shared_ptr<Coalescer>> coalescers;
    // Feed stores of an application that is quitting: no pass of theirs starts or goes on.
    QSet<const CalendarLinkCacheCleaning*> stopped;
    // Items that another program owns. The Secret Service has no owners, so nothing lands here
    // today; a keyring that reports them keeps its items, and is not asked again in this process.
    QSet<Uuid> notOwned;
};

State& state()
{
    static State instance;
    return instance;
}

bool isNotOwnedStatus(qint32 status)
{
    return status == KeychainStatus::invalidOwnerEdit || status == KeychainStatus::authFailed;
}

QList<Uuid> inOrder(const QSet<Uuid>& ids)
{
    QList<Uuid> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void logRemovalFailure(const CalendarLinkSecretError& error, const Uuid& id, const LogFunction& log)
{
    const std::optional<qint32> status = error.keychainStatus();
    if (status && isNotOwnedStatus(*status)) {
        state().notOwned.insert(id);
        log(QStringLiteral("Calendar link secret belongs to another build id=") + id.text() + QStringLiteral(" status=")
            + QString::number(*status) + QStringLiteral("; left in place"));
    } else if (status == KeychainStatus::interactionNotAllowed) {
        log(QStringLiteral("Calendar link secret not deleted id=") + id.text() + QStringLiteral(" status=")
            + QString::number(*status)
            + QStringLiteral(" (keyring locked or interaction not allowed); retried next time"));
    } else {
        log(QStringLiteral("Calendar link secret not deleted id=") + id.text() + QStringLiteral(" error=")
            + error.errorDescription() + QStringLiteral("; retried next time"));
    }
}

// How the stored settings are looked at: a record changed outside since the store last read or
// wrote it (put back, replaced, removed) taken up first, or as the caller has just written them.
enum class Look { takingUpTheStoredRecord, asJustWritten };

// Whether the stored settings can decide: they can be reached (looked at first, as `look` says) and
// they loaded. Logs why not.
bool settingsReadable(SettingsStore& settingsStore, const LogFunction& log, Look look)
{
    if (look == Look::takingUpTheStoredRecord && settingsStore.takeUpStoredRecord().failure) {
        log(QStringLiteral("Calendar link cleanup skipped: stored settings cannot be reached"));
        return false;
    }
    if (settingsStore.loadFailedToDecode()) {
        log(QStringLiteral("Calendar link cleanup skipped: stored settings failed to load"));
        return false;
    }
    return true;
}

// Whether the pass may go on deleting: it decides from the settings as stored, so a record changed
// outside is taken up first, and nothing is deleted while it cannot be reached or failed to load,
// nor while no record is stored: a settings file moved away or removed for a moment is no order to
// forget every link it names. Logs why it may not, but for the absent record, which every first
// launch has.
bool settingsAllowDeleting(const Request& request)
{
    return request.settingsStore && settingsReadable(*request.settingsStore, request.log, Look::takingUpTheStoredRecord)
           && !request.settingsStore->standsInForAbsentRecord();
}

// Says what a pass removed, of how many links; never which, since an address is a secret and an id
// means nothing to the user. A link may have had only one of the two (no keyring item, or no feed
// downloaded yet).
QString removedMessage(const QSet<Uuid>& addresses, const QSet<Uuid>& feeds)
{
    const qsizetype a = addresses.size(), f = feeds.size();
    const auto addressesOf = [](qsizetype n) {
        return (n == 1 ? QStringLiteral("the keyring address of ") : QStringLiteral("the keyring addresses of "))
               + linkCount(n);
    };
    const auto feedsOf = [](qsizetype n) {
        return (n == 1 ? QStringLiteral("the cached feed of ") : QStringLiteral("the cached feeds of ")) + linkCount(n);
    };
    QString what;
    if (a > 0 && addresses == feeds)
        what = (a == 1 ? QStringLiteral("the keyring address and cached feed of ")
                       : QStringLiteral("the keyring addresses and cached feeds of "))
               + linkCount(a);
    else if (f == 0)
        what = addressesOf(a);
    else if (a == 0)
        what = feedsOf(f);
    else
        what = addressesOf(a) + QStringLiteral(" and ") + feedsOf(f);
    return QStringLiteral("Removed ") + what + QStringLiteral(" that the settings no longer name");
}

void logRemoved(const QSet<Uuid>& addresses, const QSet<Uuid>& feeds)
{
    if (addresses.isEmpty() && feeds.isEmpty())
        return;
    static const FileLogger logger(LogCategory::calendarLinks);
    logger.notice([&] { return removedMessage(addresses, feeds); });
}

// The settings are looked at again after every wait, before anything more is deleted: at the start
// (a pass that may delete nothing asks neither the keyring, which may prompt to unlock, nor the feed
// store), once the keyring has listed its items, and after each deletion, since the file may have
// been put back, replaced or moved away meanwhile.
QCoro::Task<> run(Request request, CalendarLinkCacheCleaning* store, std::shared_ptr<Coalescer> coalescer)
{
    // The keep function answers for the settings store; once that is gone nothing may be deleted,
    // and once the feed store is gone or stopped (the application quitting) nothing may be touched,
    // the settings not even looked at: their subscribers may be half torn down.
    const auto storeGone = [&request, &coalescer] {
        return request.settingsStore.isNull() || coalescer->feedStoreGone;
    };
    if (storeGone() || !settingsAllowDeleting(request))
        co_return;
    QSet<Uuid> removedAddresses, removedFeeds;
    const auto logAtEnd = qScopeGuard([&] { logRemoved(removedAddresses, removedFeeds); });
    const auto keptNow = [&request] {
        QSet<Uuid> kept = request.keep();
        kept.unite(registry().writingIDs());
        return kept;
    };

    auto knownTask = store->knownIDs();
    const QSet<Uuid> known = co_await knownTask;
    if (storeGone())
        co_return;

    const std::shared_ptr<CalendarLinkSecretStoring> secrets = request.secrets;
    QFuture<CalendarLinkSecretIDs> listing = KeyringWorkers::run([secrets] { return secrets->allIDs(); });
    const CalendarLinkSecretIDs listed = co_await listing;
    // The settings may have changed on disk while the keyring answered.
    if (storeGone() || !settingsAllowDeleting(request))
        co_return;

    if (listed.error) {
        request.log(QStringLiteral("Calendar link secrets not listed error=") + listed.error->errorDescription()
                    + QStringLiteral("; retried next time"));
    } else {
        QSet<Uuid> candidates = listed.ids;
        candidates.subtract(keptNow());
        candidates.subtract(state().notOwned);
        for (const Uuid& id : inOrder(candidates)) {
            // The keep function may have taken the link in while an earlier deletion ran.
            if (keptNow().contains(id) || !registry().claimForDelete(id))
                continue;
            QFuture<std::optional<CalendarLinkSecretError>> removal =
                KeyringWorkers::run([secrets, id] { return secrets->removeURL(id); });
            const std::optional<CalendarLinkSecretError> failure = co_await removal;
            registry().deleteEnded(id);
            if (failure)
                logRemovalFailure(*failure, id, request.log);
            else
                removedAddresses.insert(id);
            if (storeGone() || !settingsAllowDeleting(request))
                co_return;
        }
    }

    QSet<Uuid> unkept = known;
    unkept.subtract(keptNow());
    for (const Uuid& id : inOrder(unkept)) {
        if (keptNow().contains(id))
            continue;
        auto removal = store->remove(id);
        co_await removal;
        removedFeeds.insert(id);
        if (storeGone() || !settingsAllowDeleting(request))
            co_return;
    }
}

QCoro::Task<> pass(std::optional<QFuture<void>> previous, std::shared_ptr<Coalescer> coalescer, quint64 generation,
                   CalendarLinkCacheCleaning* store, std::shared_ptr<QPromise<void>> done)
{
    // A pass starts on a later turn of the event loop, never inside the call that requested it:
    // requests made until then merge into it, and the keep function is not called by a request.
    auto turn = QCoro::sleepFor(0ms);
    co_await turn;
    if (previous) {
        QFuture<void> before = *previous;
        co_await before;
    }
    if (coalescer->queuedGeneration == generation)
        coalescer->queued.reset();
    std::optional<Request> request = std::exchange(coalescer->request, std::nullopt);
    if (request) {
        auto work = run(std::move(*request), store, coalescer);
        co_await work;
    }
    if (coalescer->generation == generation) {
        auto& coalescers = state().coalescers;
        const auto found = coalescers.constFind(store);
        if (found != coalescers.cend() && *found == coalescer)
            coalescers.erase(found);
    }
    done->finish();
}

QFuture<void> requestPass(Request request, CalendarLinkCacheCleaning& store)
{
    if (state().stopped.contains(&store))
        return QtFuture::makeReadyFuture();
    std::shared_ptr<Coalescer>& slot = state().coalescers[&store];
    if (!slot)
        slot = std::make_shared<Coalescer>();
    const std::shared_ptr<Coalescer> coalescer = slot;
    coalescer->request = std::move(request);
    if (coalescer->queued)
        return *coalescer->queued;

    const quint64 generation = ++coalescer->generation;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> future = done->future();
    const std::optional<QFuture<void>> previous = coalescer->tail;
    coalescer->queued = future;
    coalescer->tail = future;
    coalescer->queuedGeneration = generation;
    pass(previous, coalescer, generation, &store, std::move(done));
    return future;
}

// Whether a pass may be requested at all: the stored record is looked at first, so that a file
// repaired and put back after an unreadable one was set aside is taken up and decides, rather than
// the state the last look left. Logs why not.
bool settingsAllowPass(const CalendarLinkCacheCleaning& store, SettingsStore& settingsStore, const LogFunction& log)
{
    // Once the application is quitting no record is taken up: its subscribers may be half torn down.
    return !state().stopped.contains(&store) && settingsReadable(settingsStore, log, Look::takingUpTheStoredRecord);
}

QFuture<void> finished()
{
    return QtFuture::makeReadyFuture();
}

} // namespace

SaveResult save(KeepFunction keep, std::shared_ptr<CalendarLinkSecretStoring> secrets, CalendarLinkCacheCleaning& store,
                SettingsStore& settingsStore, LogFunction log, const SaveBody& body)
{
    if (std::optional<QString> error = body())
        return {std::move(error), finished()};
    // The body has just written the record: a look now could only take up one put in place since,
    // from under a caller that may write again in the same change (a reset after its mirror of the
    // login item), whose own look must find it and refuse. The pass looks first anyway.
    if (!settingsReadable(settingsStore, log, Look::asJustWritten))
        return {std::nullopt, finished()};
    return {std::nullopt, requestPass({std::move(keep), std::move(secrets), &settingsStore, std::move(log)}, store)};
}

QFuture<void> reconcile(KeepFunction keep, std::shared_ptr<CalendarLinkSecretStoring> secrets,
                        CalendarLinkCacheCleaning& store, SettingsStore& settingsStore, LogFunction log)
{
    if (!settingsAllowPass(store, settingsStore, log))
        return finished();
    return requestPass({std::move(keep), std::move(secrets), &settingsStore, std::move(log)}, store);
}

std::optional<QFuture<void>> reconcileSaved(SettingsStore& settingsStore,
                                            std::shared_ptr<CalendarLinkSecretStoring> secrets,
                                            CalendarLinkCacheCleaning& store, LogFunction log)
{
    if (!settingsAllowPass(store, settingsStore, log))
        return std::nullopt;
    KeepFunction keep = [settings = QPointer<SettingsStore>(&settingsStore)] {
        QSet<Uuid> ids;
        if (settings) {
            for (const CalendarLink& link : settings->settings().calendars.calendarLinks)
                ids.insert(link.id);
        }
        return ids;
    };
    return requestPass({std::move(keep), std::move(secrets), &settingsStore, std::move(log)}, store);
}

void forgetFeedStore(const CalendarLinkCacheCleaning& store)
{
    // Another store may be made at this address later.
    state().stopped.remove(&store);
    auto& coalescers = state().coalescers;
    const auto found = coalescers.find(&store);
    if (found == coalescers.end())
        return;
    (*found)->feedStoreGone = true;
    coalescers.erase(found);
}

void stop(const CalendarLinkCacheCleaning& store)
{
    forgetFeedStore(store);
    state().stopped.insert(&store);
}

QCoro::Task<> keychainWriteStarted(Uuid id)
{
    return registry().writeStarted(std::move(id));
}

void keychainWriteEnded(const Uuid& id)
{
    registry().writeEnded(id);
}

KeychainWriteRegistry& registry()
{
    static KeychainWriteRegistry instance;
    return instance;
}

QString linkCount(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 calendar link") : QStringLiteral("%1 calendar links").arg(count);
}

void defaultLog(const QString& message)
{
    static const FileLogger logger(LogCategory::calendarLinks);
    logger.error(message);
}

} // namespace vantory::CalendarLinkCleanup
