/*
 * Keeps a downloaded calendar body on disk and its expanded occurrences in memory for each link
 * id, and answers queries from memory. A refresh reads the address from the keyring, downloads
 * with the saved validators, parses on the worker pool and then replaces body, status and records
 * together. A body on disk without a record is loaded through startWork, whose result finish
 * stores. Pool jobs work on copies while the maps stay with the store's executor. Other calls can
 * run at each co_await, so results are matched against tokens, versions, generations, an epoch and
 * request numbers before they are stored.
 */
#include "LauncherCore/CalendarLinks/Feeds/FeedStoreCore.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedBody.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedBodyDigest.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedDownload.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedHorizon.h"
#include "LauncherCore/CalendarLinks/Feeds/GatedRunner.h"
#include "LauncherCore/CalendarLinks/Values/ICSEmailAddress.h"
#include "SharedCore/FileLogger.h"

#include <QCoro/QCoroFuture>

#include <QFile>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QThreadPool>

namespace vantory {

using namespace Qt::StringLiterals;
using FeedWork::Prepared;
using FeedWork::Ready;
using FeedWork::Work;
using FeedWork::WorkOutcome;
using FeedWork::ZoneKey;
using Kind = CalendarLinkFetchError::Kind;

namespace {

// 14 days of 86,400 seconds each: how far ahead of now a check counts occurrences.
constexpr qint64 checkWindowSeconds = 1'209'600;

// Log lines name a feed by its host and leave out the rest of the address. An address without a
// host is logged as "?", so the field is not blank.
QString hostOf(const Url& url)
{
    const QString host = url.host();
    return host.isEmpty() ? u"?"_s : host;
}

// The three errors a refresh records when it gets no address from the keyring. They describe the
// id's keyring entry and not its feed, which is why adopt drops them from a copied status.
bool isKeychainError(const std::optional<CalendarLinkFetchError>& error)
{
    return error
           && (error->kind() == Kind::missingURL || error->kind() == Kind::keychainAccessNeeded
               || error->kind() == Kind::keychainUnavailable);
}

bool isTooComplex(const std::optional<CalendarLinkFetchError>& error)
{
    return error && error->kind() == Kind::tooComplex;
}

// What a parse-and-prepare of a downloaded body gives: the preparation or the error, and whether
// the parse ran out of time.
struct RefreshWork {
    // Starts as cancelled, so a job that finds its token cancelled can return {} and still carry
    // an error.
    CalendarLinkResult<Prepared> result = Kind::cancelled;
    // Kept beside the error because refresh gives a body that ran out of time another try, while a
    // body that is too complex for another reason is rejected at once.
    bool timedOut = false;
};

// The feed stores' workers, never destroyed. Only one parse runs at a time per store (its gate);
// the other threads carry before-parse hooks and reads of cached bodies. Idle threads end.
QThreadPool* workers()
{
    // A plain pointer that nothing deletes: ~QThreadPool waits for its running threads, so an
    // owned static could hold up the end of the process behind a long parse.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(8);
        // In milliseconds, so an idle thread ends after 30 seconds.
        made->setExpiryTimeout(30'000);
        return made;
    }();
    return pool;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here. files_
// and keyringReads_ read options_, so options_ has to be declared before both.
FeedStoreCore::FeedStoreCore(FeedStoreOptions options)
    : options_(std::move(options)),
      files_(options_.cacheDirectory),
      keyringReads_(options_.secrets),
      gate_(std::make_shared<ICSWorkGate>())
      // Never owned here: work still running when a store goes must not end its own pool.
      ,
      pool_(workers(), [](QThreadPool*) {})
{
}

FeedStoreCore::~FeedStoreCore() = default;

void FeedStoreCore::startOnExecutor()
{
    // Before anything is written: no write of this store runs yet.
    files_.removeLeftovers();
}

void FeedStoreCore::shutdown()
{
    // Set before anything is cancelled: a refresh that resumes later and asks for another download
    // then gets "cancelled" from perform instead of opening a new session.
    closed_ = true;
    for (const Work& job : std::as_const(work_))
        job.task.cancel();
    for (const CancellationToken& download : std::as_const(downloads_))
        download.cancel();
    // Its replies go with it, on this thread; calls still waiting for one are never resumed.
    delete session_;
    session_ = nullptr;
}

void FeedStoreCore::log(const QString& message) const
{
    // A log function in the options replaces the file logger. The logger is made at the first line
    // that needs it and shared by all stores.
    if (options_.log) {
        options_.log(message);
        return;
    }
    static const FileLogger logger(LogCategory::calendarLinks);
    logger.error(message);
}

// MARK: lifecycle

void FeedStoreCore::remove(const Uuid& id)
{
    // Moves the generation so that a refresh suspended in a keyring read or download sees that its
    // link was removed, even if the same id is added again before it resumes. The entry in
    // removed_ blocks new work until setLinkStates names the id again.
    generations_[id] += 1;
    removed_.insert(id);
    forget(id);
    files_.deleteBody(id);
    files_.deleteStatusFile(id);
}

// Drops what memory holds for the id, but leaves generations_ and requestSequence_ alone. If a
// generation went back to 0, a refresh begun at 0 before the removal would match again and install
// its body.
void FeedStoreCore::forget(const Uuid& id)
{
    owners_.remove(id);
    // Cancelled before the entry goes, because the entry holds the token. A job that ends anyway
    // finds no entry with its token in finish, and its result is dropped.
    if (const auto job = work_.constFind(id); job != work_.constEnd())
        job->task.cancel();
    work_.remove(id);
    feeds_.remove(id);
    ready_.remove(id);
    outcomes_.remove(id);
    files_.forgetSavedStatus(id);
    loadFailed_.remove(id);
    cacheUnreadable_.remove(id);
    cacheTooComplex_.remove(id);
}

// Gives one id the cache of another: body first, then status, then memory. A failure on disk
// therefore returns before the new id's maps change. The old id keeps everything, and a job
// running for it is not carried over.
std::optional<CalendarLinkAdoptError> FeedStoreCore::adopt(const Uuid& from, const Uuid& to)
{
    // Without this test the deleteBody(to) below would delete the very body that is to be copied.
    if (from == to)
        return std::nullopt;
    if (removed_.contains(from) || removed_.contains(to)) {
        log(u"Calendar link cache not adopted: a removed id id=%1 to id=%2"_s.arg(from.text(), to.text()));
        return CalendarLinkAdoptError::linkRemoved;
    }
    const bool hadBody = files_.hasBody(from);
    if (hadBody) {
        files_.deleteBody(to);
        if (!files_.copyBody(from, to)) {
            files_.deleteBody(to);
            log(u"Calendar link cache not copied id=%1 to id=%2"_s.arg(from.text(), to.text()));
            return CalendarLinkAdoptError::cacheNotCopied;
        }
    }
    CalendarLinkStatus status = files_.loadStatus(from);
    // The new id's address was just stored: a keyring error of the old one no longer holds.
    if (isKeychainError(status.lastError))
        status.lastError.reset();
    // An empty status is not written. A failed write matters only if a body was copied: then body
    // and status of the new id are both taken back, so no body is left without the status that
    // describes it. Without a body the adoption goes on.
    if (!status.isEmpty() && !files_.saveStatus(status, to)) {
        if (hadBody) {
            files_.forgetSavedStatus(to);
            files_.deleteBody(to);
            files_.deleteStatusFile(to);
            log(u"Calendar link cache status not copied id=%1 to id=%2"_s.arg(from.text(), to.text()));
            return CalendarLinkAdoptError::cacheNotCopied;
        }
        log(u"Calendar link status kept in memory only id=%1: it could not be written"_s.arg(to.text()));
    }
    adoptMemory(from, to);
    return std::nullopt;
}

// Makes the new id's map entries mirror the old one's: an entry the old id lacks is removed from
// the new one. Versions come from one counter for the whole store, so a feed, its record and its
// outcome, all at version 7 for example, still match each other after the copy.
void FeedStoreCore::adoptMemory(const Uuid& from, const Uuid& to)
{
    const auto copy = [&](auto& map) {
        if (const auto entry = map.constFind(from); entry != map.constEnd())
            map.insert(to, *entry);
        else
            map.remove(to);
    };
    copy(owners_);
    copy(feeds_);
    copy(ready_);
    copy(outcomes_);
    // Flags are added and not cleared, unlike the map entries above.
    for (QSet<Uuid>* flags : {&loadFailed_, &cacheUnreadable_, &cacheTooComplex_, &disabled_}) {
        if (flags->contains(from))
            flags->insert(to);
    }
}

void FeedStoreCore::removeAll()
{
    // One epoch for the whole store stands in for a generation step per id: each refresh under way
    // compares it after waiting and gives up, whichever link it is for.
    epoch_ += 1;
    // The ids are collected from memory, earlier removals and the disk before the first forget,
    // since forget empties the maps they are read from.
    QSet<Uuid> ids = idsInMemory();
    for (const Uuid& id : generations_.keys())
        ids.insert(id);
    for (const FeedCacheFiles::LinkFile& file : files_.linkFiles()) {
        ids.insert(file.id);
        QFile::remove(file.path);
    }
    for (const Uuid& id : std::as_const(ids))
        removed_.insert(id);
    for (const Uuid& id : std::as_const(ids))
        forget(id);
}

// Ids with files on disk plus ids in memory. removed_ is taken out of the second group alone: a
// file that could not be deleted keeps its id known, while a request count left behind by forget
// does not.
QSet<Uuid> FeedStoreCore::knownIDs() const
{
    QSet<Uuid> ids;
    for (const FeedCacheFiles::LinkFile& file : files_.linkFiles())
        ids.insert(file.id);
    QSet<Uuid> inMemory = idsInMemory();
    inMemory.subtract(removed_);
    return ids.unite(inMemory);
}

QSet<Uuid> FeedStoreCore::idsInMemory() const
{
    QSet<Uuid> ids;
    for (const Uuid& id : feeds_.keys())
        ids.insert(id);
    for (const Uuid& id : files_.savedStatusIDs())
        ids.insert(id);
    for (const Uuid& id : work_.keys())
        ids.insert(id);
    for (const Uuid& id : requestSequence_.keys())
        ids.insert(id);
    return ids;
}

// Waits until no parse-and-expand job is left, including jobs that were replaced or cancelled and
// now stand in inFlight_ alone. It looks again from the start after each wait because finish can
// start a further job. Downloads are not waited for.
QCoro::Task<> FeedStoreCore::settle()
{
    const std::shared_ptr<FeedStoreCore> self = shared_from_this();
    for (;;) {
        if (!inFlight_.isEmpty()) {
            // A copy of the future, since the map entry is removed while this coroutine is
            // suspended.
            QFuture<void> running = inFlight_.begin().value();
            co_await running;
            continue;
        }
        if (!work_.isEmpty()) {
            QFuture<void> running = work_.begin()->task.finished;
            co_await running;
            continue;
        }
        break;
    }
}

// MARK: parse-and-expand work

void FeedStoreCore::setLinkStates(const QSet<Uuid>& enabled, const QSet<Uuid>& disabled)
{
    // A link the settings name again is a link again: a record put back from outside can bring
    // back links whose traces the clean-up removed while another record was in use. Results of
    // work begun before the removal stay dropped, since its generation moved.
    removed_.subtract(enabled);
    removed_.subtract(disabled);
    // An id in both sets counts as enabled. The set is replaced as a whole, so an id named in
    // neither set is no longer disabled.
    disabled_ = QSet<Uuid>(disabled).subtract(enabled);
    // Disabling clears memory but leaves body and status on disk, so a link enabled again is
    // loaded from its cache without a download. The failure flags go too, which gives that body a
    // fresh try.
    for (const Uuid& id : std::as_const(disabled_)) {
        if (const auto job = work_.constFind(id); job != work_.constEnd())
            job->task.cancel();
        work_.remove(id);
        feeds_.remove(id);
        ready_.remove(id);
        outcomes_.remove(id);
        loadFailed_.remove(id);
        cacheUnreadable_.remove(id);
        cacheTooComplex_.remove(id);
    }
    for (const Uuid& id : enabled) {
        // A body that failed to load is not parsed again at each change of the settings; a refresh
        // clears the flag when there is reason to try again.
        if (feeds_.contains(id) || work_.contains(id) || removed_.contains(id) || loadFailed_.contains(id))
            continue;
        if (!files_.hasBody(id))
            continue;
        const Instant now = options_.now();
        const QTimeZone zone = options_.calendarZone();
        // No version means "load from disk, no feed record yet". The window {now, now} has no
        // length, so FeedHorizon alone decides how far the expansion reaches.
        startWork(id, std::nullopt, FeedHorizon::covering({now, now}, now, zone), zone);
    }
}

// Starts a job unless the ready record or a running job already fits the wanted version, zone,
// year and window. The owner is read from owners_, so callers must set it there first.
void FeedStoreCore::ensureCurrent(const Uuid& id, const DateInterval& window, const QTimeZone& zone)
{
    if (disabled_.contains(id) || removed_.contains(id))
        return;
    const ZoneKey key = ZoneKey::of(zone);
    const Instant now = options_.now();
    const int year = FeedHorizon::year(now, zone);
    const auto feed = feeds_.constFind(id);
    const bool hasFeed = feed != feeds_.constEnd();
    const std::optional<QString> owner =
        owners_.contains(id) ? std::optional<QString>(owners_.value(id)) : std::nullopt;
    const auto record = ready_.constFind(id);
    const bool hasReady = record != ready_.constEnd();

    if (hasFeed && hasReady && record->version == feed->version && record->zone == key && record->year == year
        && FeedHorizon::covers(record->horizon, window)) {
        // The owner matters only for a record whose people were capped; an uncapped one serves a
        // new owner as it is.
        if (!record->peopleCapped || record->owner == owner)
            return;
    }
    if (const auto job = work_.constFind(id); job != work_.constEnd()) {
        // Without a feed record this is empty, and so is the version of a job loading from disk,
        // so the two compare equal and the load is not started twice.
        const std::optional<qint64> feedVersion = hasFeed ? std::optional<qint64>(feed->version) : std::nullopt;
        if (job->version == feedVersion && job->zone == key && job->year == year
            && FeedHorizon::covers(job->horizon, window)) {
            if (job->owner == owner)
                return;
            // The job runs for another owner. It is replaced only if the current record is known
            // to be capped. Otherwise it may finish: if owner b asks while the job for a runs and
            // the result turns out capped, finish sees b in owners_ and starts the job for b
            // itself.
            if (!(hasReady && record->peopleCapped))
                return;
        }
    }
    std::optional<qint64> version;
    if (!hasFeed) {
        // The cached body already failed, and parsing the same bytes at each query would fail
        // again. The next refresh decides whether to retry.
        if (loadFailed_.contains(id))
            return;
    } else {
        version = feed->version;
    }
    startWork(id, version, FeedHorizon::covering(window, now, zone), zone);
}

// Replaces the id's running job, if there is one. The new job is entered in work_ and inFlight_
// before it runs, so a caller can wait for it as soon as this returns.
void FeedStoreCore::startWork(const Uuid& id, std::optional<qint64> version, const DateInterval& horizon,
                              const QTimeZone& zone)
{
    if (const auto job = work_.constFind(id); job != work_.constEnd())
        job->task.cancel();
    // Tells jobs of the same id apart: if job 5 is replaced by job 6, finish still takes 5 out of
    // inFlight_ but ignores its result.
    const qint64 token = ++nextToken_;
    const Instant now = options_.now();
    const int year = FeedHorizon::year(now, zone);
    const std::optional<QString> owner =
        owners_.contains(id) ? std::optional<QString>(owners_.value(id)) : std::nullopt;
    // Read here because the job has no saved statuses. It spares the job hashing a good body when
    // there are no time-outs to clear.
    const bool hadTimeouts = files_.loadStatus(id).bodyTimeouts.has_value();

    // Stands for the whole job, including finish, and not just for the pool's part. Whoever waits
    // on it finds the result already stored.
    auto finished = std::make_shared<QPromise<void>>();
    finished->start();
    const Work::Task task{CancellationToken(), finished->future()};
    work_.insert(id, Work{token, version, horizon, ZoneKey::of(zone), zone, year, owner, task});
    inFlight_.insert(token, task.finished);

    // The job reads the body on the pool: a copy of the folder without the saved statuses.
    const FeedCacheFiles files(files_.directory());
    const FeedStoreOptions& o = options_;
    const ICSClock::Duration parseLimit = o.parseTimeLimit;
    const ICSClock::Duration expansionLimit = o.expansionTimeLimit;
    const ICSClock clock = o.clock;
    const CancellationToken cancellation = task.cancellation;
    // Runs on a pool thread, so it captures values and touches no member of the store.
    std::function<WorkOutcome()> body = [files, id, cancellation, parseLimit, expansionLimit, clock, horizon, zone, now,
                                         owner, hadTimeouts]() -> WorkOutcome {
        if (cancellation.isCancelled())
            return WorkOutcome::cancelled();
        const std::optional<QByteArray> bytes = files.readBody(id);
        if (!bytes)
            return WorkOutcome::missing();
        FeedBody::ParseOutcome parsed =
            FeedBody::timedParseBody(*bytes, parseLimit, zone, now, owner, clock, cancellation);
        if (!parsed.result) {
            // The digest is passed on only for a time-out, so that finish can count time-outs per
            // body.
            std::optional<QString> timedOutBody;
            if (parsed.timedOut)
                timedOutBody = FeedBodyDigest::of(*bytes);
            return WorkOutcome::failed(*parsed.result.error(), timedOutBody);
        }
        CalendarLinkResult<Prepared> prepared =
            FeedBody::prepare(std::move(parsed.result).value(), expansionLimit, horizon, zone, now, owner,
                              FeedBody::maxPeoplePerBody, FeedBody::minimumScanTime, clock, {}, cancellation);
        if (!prepared)
            return WorkOutcome::failed(*prepared.error(), std::nullopt);
        return WorkOutcome::done(std::move(prepared).value(),
                                 hadTimeouts ? std::optional<QString>(FeedBodyDigest::of(*bytes)) : std::nullopt);
    };
    const GatedRunner runner(gate_, GatedWork::load);
    const std::shared_ptr<QThreadPool> pool = pool_;
    const std::function<void()> beforeParse = o.beforeParse;
    // The job does not keep the store alive. If the store is gone by the end, the result is
    // dropped, but the promise is still finished.
    const std::weak_ptr<FeedStoreCore> weak = weak_from_this();
    const bool hasBody = files_.hasBody(id);

    // Started from the event loop, so a job that ends at once never finishes inside the caller.
    QMetaObject::invokeMethod(
        this,
        [weak, id, token, runner, pool, beforeParse, body, cancellation, finished, hasBody]() {
            // The state is passed as arguments because a coroutine copies its parameters into its
            // own frame. Captures would stay in the lambda object, which is gone once the first
            // suspension returns to the event loop.
            [](std::weak_ptr<FeedStoreCore> weak, Uuid id, qint64 token, GatedRunner runner,
               std::shared_ptr<QThreadPool> pool, std::function<void()> beforeParse, std::function<WorkOutcome()> body,
               CancellationToken cancellation, std::shared_ptr<QPromise<void>> finished,
               bool hasBody) -> QCoro::Task<> {
                // Stays the outcome if there was no body when the job was started; the gate and
                // the pool are then not used at all.
                WorkOutcome outcome = WorkOutcome::missing();
                if (hasBody) {
                    QFuture<std::optional<WorkOutcome>> running =
                        runner.start<WorkOutcome>(cancellation, pool, beforeParse, body);
                    std::optional<WorkOutcome> result = co_await running;
                    outcome = result ? std::move(*result) : WorkOutcome::cancelled();
                }
                // Must come before finished->finish(): occurrences, events and settle read the
                // maps as soon as the future ends.
                if (const std::shared_ptr<FeedStoreCore> core = weak.lock())
                    core->finish(id, token, std::move(outcome));
                finished->finish();
            }(weak, id, token, runner, pool, beforeParse, body, cancellation, finished, hasBody);
        },
        Qt::QueuedConnection);
}

// Stores a job's result back on the executor. The token leaves inFlight_ whatever happens next, or
// settle would keep waiting on a job that is over. A result whose token is no longer the one in
// work_ is dropped.
void FeedStoreCore::finish(const Uuid& id, qint64 token, WorkOutcome outcome)
{
    inFlight_.remove(token);
    const auto current = work_.constFind(id);
    if (current == work_.constEnd() || current->token != token)
        return;
    // Copied, since removing the entry ends the iterator's validity and the job's horizon, zone
    // and owner are needed further down.
    const Work job = *current;
    work_.remove(id);
    if (removed_.contains(id) || disabled_.contains(id))
        return;

    switch (outcome.kind) {
    case WorkOutcome::Kind::failed: {
        const CalendarLinkFetchError error = *outcome.error;
        loadFailed_.insert(id);
        // The job was expanding a known feed again and its body no longer loads, so the feed
        // record goes. The ready record stays, and queries keep getting the last occurrences.
        if (job.version)
            feeds_.remove(id);
        CalendarLinkStatus status = files_.loadStatus(id);
        const CalendarLinkStatus stored = status;
        if (outcome.timedOutBody) {
            const qint64 count = status.noteTimeout(*outcome.timedOutBody);
            // A body's first time-out is forgiven. For body A with no mark the count is 1, so A is
            // marked, saved and tried again at the next refresh, without an error in the status.
            // At the second time-out the count is 2, and the cache is treated as failed below.
            if (count <= 1 && status.timedOutBody != outcome.timedOutBody) {
                status.timedOutBody = outcome.timedOutBody;
                files_.saveStatus(status, id);
                log(u"Calendar link cache took too long to load; trying again next refresh id="_s + id.text());
                notifyReady(id);
                return;
            }
        }
        // The two flags steer the next refresh differently. An unreadable cache is asked for
        // without validators, so the server sends the body again. A too complex one keeps its
        // validators, because the same bytes would fail the same way.
        if (error.kind() == Kind::tooComplex)
            cacheTooComplex_.insert(id);
        else
            cacheUnreadable_.insert(id);
        log(u"Calendar link cache failed to load id=%1 error=%2"_s.arg(id.text(), error.caseName()));
        if (error.kind() == Kind::tooComplex)
            status.lastError = error;
        if (status != stored)
            files_.saveStatus(status, id);
        notifyReady(id);
        return;
    }
    case WorkOutcome::Kind::missing:
        loadFailed_.insert(id);
        if (job.version)
            feeds_.remove(id);
        // No file is the plain state of a link not yet downloaded. A file that exists but gave no
        // bytes counts as unreadable, so the next request is unconditional.
        if (files_.hasBody(id))
            cacheUnreadable_.insert(id);
        return;
    // No failure flag is set, so the next query can start the job again.
    case WorkOutcome::Kind::cancelled:
        return;
    case WorkOutcome::Kind::done:
        break;
    }

    Prepared& prepared = *outcome.prepared;
    CalendarLinkStatus status = files_.loadStatus(id);
    const CalendarLinkStatus stored = status;
    status.timedOutBody.reset();
    if (outcome.digest)
        status.clearTimeouts(*outcome.digest);
    if (status != stored)
        files_.saveStatus(status, id);

    qint64 version = 0;
    std::optional<QString> name;
    if (!job.version) {
        // A refresh installed a body meanwhile: its record is the newer one.
        if (feeds_.contains(id))
            return;
        version = ++nextVersion_;
        feeds_.insert(id, Feed{prepared.calendarName, prepared.calendarColorHex, version});
        name = prepared.calendarName;
    } else {
        const auto feed = feeds_.constFind(id);
        if (feed == feeds_.constEnd() || feed->version != *job.version)
            return;
        // The feed is still at the version this job expanded, so the new record keeps that version
        // and just replaces the old horizon, zone or owner.
        version = *job.version;
        name = feed->calendarName;
    }
    const bool peopleCapped = prepared.peopleCapped;
    const bool isComplete = prepared.isComplete;
    // Stored with the horizon, zone, year and owner the job started with, not the present ones:
    // ensureCurrent compares these fields to judge whether the occurrences still fit.
    ready_.insert(id, Ready{version, job.horizon, job.zone, job.year, name, std::move(prepared.events),
                            std::move(prepared.occurrences), std::move(prepared.digests), prepared.longest, job.owner,
                            peopleCapped});
    recordExpansion(id, version, isComplete);
    notifyReady(id);

    const std::optional<QString> owner =
        owners_.contains(id) ? std::optional<QString>(owners_.value(id)) : std::nullopt;
    // The owner changed during the job and the people were capped for the old one, so the same
    // version is expanded again. The new job takes the owner now in owners_, so this ends once the
    // owner stays the same.
    if (peopleCapped && owner != job.owner)
        startWork(id, version, job.horizon, job.timeZone);
}

void FeedStoreCore::recordExpansion(const Uuid& id, qint64 version, bool isComplete)
{
    outcomes_.insert(id, Outcome{version, isComplete});
    CalendarLinkStatus status = files_.loadStatus(id);
    if (isComplete) {
        // A complete expansion clears "too complex" only if no body is marked as rejected; with
        // one, the error is about that refused body and has to stay.
        if (isTooComplex(status.lastError) && !status.rejectedBody) {
            status.lastError.reset();
            files_.saveStatus(status, id);
        }
        return;
    }
    // An error already there, such as a failed download, is not overwritten by an incomplete
    // expansion.
    if (!status.lastError) {
        status.lastError = CalendarLinkFetchError(Kind::tooComplex);
        files_.saveStatus(status, id);
        log(u"Calendar link too complex to expand fully id="_s + id.text());
    }
}

// Judges the cached body by the best evidence there is: a failed load, then the expansion outcome
// of the current version, then the saved error. An outcome of an older version is passed over.
bool FeedStoreCore::cachedBodyTooComplex(const Uuid& id, const CalendarLinkStatus& status, bool rejected) const
{
    if (cacheTooComplex_.contains(id))
        return true;
    const auto outcome = outcomes_.constFind(id);
    const auto feed = feeds_.constFind(id);
    if (outcome != outcomes_.constEnd() && feed != feeds_.constEnd() && outcome->version == feed->version)
        return !outcome->isComplete;
    // With a rejected body, "too complex" in the status speaks of that body and says nothing about
    // the cached one.
    if (rejected)
        return false;
    return isTooComplex(status.lastError);
}

// Answers at once from what is ready and starts a job if that does not fit. Until the job ends the
// answer can come from an older version or a narrower horizon; notifyReady tells when a new record
// is in. Without a record the result is empty.
std::optional<FeedOccurrences> FeedStoreCore::readyOccurrences(const Uuid& id, const DateInterval& window,
                                                               const QTimeZone& zone,
                                                               const std::optional<QString>& ownerEmail)
{
    if (const std::optional<QString> owner = ICSEmailAddress::normalized(ownerEmail))
        owners_.insert(id, *owner);
    else
        owners_.remove(id);
    ensureCurrent(id, window, zone);
    const auto record = ready_.constFind(id);
    if (record == ready_.constEnd())
        return std::nullopt;
    return FeedOccurrences{record->calendarName, FeedHorizon::occurrences(*record, window)};
}

// Like readyOccurrences, but first waits for the job that is running or was just started. The
// parameters are values because they must outlive the caller's call.
QCoro::Task<std::optional<FeedOccurrences>> FeedStoreCore::occurrences(Uuid id, DateInterval window, QTimeZone zone,
                                                                       std::optional<QString> ownerEmail)
{
    const std::shared_ptr<FeedStoreCore> self = shared_from_this();
    if (const std::optional<QString> owner = ICSEmailAddress::normalized(ownerEmail))
        owners_.insert(id, *owner);
    else
        owners_.remove(id);
    ensureCurrent(id, window, zone);
    if (const auto job = work_.constFind(id); job != work_.constEnd()) {
        QFuture<void> running = job->task.finished;
        co_await running;
    }
    // Sets this caller's owner again, since another query may have changed it during the wait.
    co_return readyOccurrences(id, window, zone, ownerEmail);
}

// Parses the cached body anew instead of using the ready record. The result is empty if there is
// no feed, if the body cannot be read or parsed, or if the feed changed meanwhile. loadFailed_ is
// not asked, so a call also retries a body that failed before.
QCoro::Task<std::optional<FeedEvents>> FeedStoreCore::events(Uuid id)
{
    const std::shared_ptr<FeedStoreCore> self = shared_from_this();
    if (!feeds_.contains(id) && !disabled_.contains(id) && !removed_.contains(id)) {
        if (!work_.contains(id)) {
            const Instant now = options_.now();
            const QTimeZone zone = options_.calendarZone();
            startWork(id, std::nullopt, FeedHorizon::covering({now, now}, now, zone), zone);
        }
        if (const auto job = work_.constFind(id); job != work_.constEnd()) {
            QFuture<void> running = job->task.finished;
            co_await running;
        }
    }
    const auto feed = feeds_.constFind(id);
    if (feed == feeds_.constEnd())
        co_return std::nullopt;
    // Name and version are copied before the wait, since the map can change and leave the iterator
    // invalid.
    const std::optional<QString> name = feed->calendarName;
    const qint64 version = feed->version;

    const FeedCacheFiles files(files_.directory());
    const ICSClock::Duration parseLimit = options_.parseTimeLimit;
    const ICSClock clock = options_.clock;
    const QTimeZone zone = options_.calendarZone();
    const Instant now = options_.now();
    const CancellationToken cancellation;
    const GatedRunner runner(gate_, GatedWork::events);
    // Two layers of optional: the outer is empty if the runner gave no result, the inner if the
    // body could not be read or parsed.
    QFuture<std::optional<std::optional<QList<ICSEvent>>>> parsing = runner.start<std::optional<QList<ICSEvent>>>(
        cancellation, pool_, {}, [files, id, parseLimit, clock, zone, now, cancellation] {
            const std::optional<QByteArray> bytes = files.readBody(id);
            if (!bytes)
                return std::optional<QList<ICSEvent>>();
            FeedBody::ParseOutcome parsed =
                FeedBody::timedParseBody(*bytes, parseLimit, zone, now, std::nullopt, clock, cancellation);
            if (!parsed.result)
                return std::optional<QList<ICSEvent>>();
            return std::optional<QList<ICSEvent>>(std::move(parsed.result).value().events);
        });
    std::optional<std::optional<QList<ICSEvent>>> parsed = co_await parsing;
    if (!parsed || !*parsed)
        co_return std::nullopt;
    // A refresh may have installed another body during the parse; the name taken earlier and these
    // events could then belong to different bodies.
    const auto current = feeds_.constFind(id);
    if (current == feeds_.constEnd() || current->version != version)
        co_return std::nullopt;
    co_return FeedEvents{name, std::move(**parsed)};
}

// MARK: download and check

QCoro::Task<CalendarLinkResult<FeedResponse>> FeedStoreCore::perform(FeedRequest request,
                                                                     CancellationToken cancellation)
{
    const std::shared_ptr<FeedStoreCore> self = shared_from_this();
    if (closed_)
        co_return CalendarLinkResult<FeedResponse>(Kind::cancelled);
    if (!session_) {
        session_ = new QNetworkAccessManager(this);
        // No disk cache and no cookie keeping: each request stands alone (the request's
        // attributes say the same per request).
        session_->setCache(nullptr);
    }
    // A token of the store's own, so that shutting down stops the download without touching the
    // caller's token.
    const CancellationToken own;
    const quint64 forward = cancellation.onCancel([own] { own.cancel(); });
    downloads_.append(own);
    QCoro::Task<CalendarLinkResult<FeedResponse>> downloading =
        FeedDownload::download(*session_, std::move(request), options_.timeouts, own);
    CalendarLinkResult<FeedResponse> result = co_await downloading;
    // The caller's token can outlive this download, so its callback is taken off again instead of
    // piling up there.
    cancellation.removeCallback(forward);
    downloads_.removeOne(own);
    // The session goes with the last download in flight, and with it the connections it keeps
    // for reuse. A connection's TLS context keeps every session the server hands out (two per
    // TLS connection, each with the server's certificate and key) until they expire hours later,
    // so a session kept for the store's life would grow with every download of a feed refreshed
    // more often than its idle connections expire. Downloads that overlap still share one.
    if (downloads_.isEmpty() && session_) {
        // Deleted from the event loop, because this code may have been resumed by a signal of one
        // of the session's own replies.
        session_->deleteLater();
        session_ = nullptr;
    }
    co_return result;
}

CalendarLinkFetchError FeedStoreCore::checkFailed(const Url& url, CalendarLinkFetchError error) const
{
    if (error.kind() == Kind::cancelled)
        log(u"Calendar link check cancelled host="_s + hostOf(url));
    else
        log(u"Calendar link check failed host=%1 error=%2"_s.arg(hostOf(url), error.description()));
    return error;
}

// Downloads and previews a feed without an id: nothing is cached, no status is saved and no
// validators are sent. Any answer but 200 is an error.
QCoro::Task<CalendarLinkResult<CalendarLinkPreview>> FeedStoreCore::check(Url url, CancellationToken cancellation)
{
    const std::shared_ptr<FeedStoreCore> self = shared_from_this();
    QCoro::Task<CalendarLinkResult<FeedResponse>> downloading = perform(FeedRequest{url, {}, {}}, cancellation);
    CalendarLinkResult<FeedResponse> fetched = co_await downloading;
    if (!fetched)
        co_return checkFailed(url, *fetched.error());
    if (fetched->statusCode != 200)
        co_return checkFailed(url, CalendarLinkFetchError::http(fetched->statusCode));

    const Instant now = options_.now();
    const QTimeZone zone = options_.calendarZone();
    const DateInterval window{now, now.addSecs(checkWindowSeconds)};
    const ICSClock::Duration parseLimit = options_.parseTimeLimit;
    const ICSClock::Duration expansionLimit = options_.expansionTimeLimit;
    const ICSClock clock = options_.clock;
    const GatedRunner runner(gate_, GatedWork::check);
    QFuture<std::optional<CalendarLinkResult<CalendarLinkPreview>>> working =
        runner.start<CalendarLinkResult<CalendarLinkPreview>>(
            cancellation, pool_, options_.beforeParse,
            [body = std::move(fetched->body), parseLimit, expansionLimit, clock, zone, now, window,
             cancellation]() -> CalendarLinkResult<CalendarLinkPreview> {
                if (cancellation.isCancelled())
                    return Kind::cancelled;
                FeedBody::ParseOutcome parsed =
                    FeedBody::timedParseBody(body, parseLimit, zone, now, std::nullopt, clock, cancellation);
                if (!parsed.result)
                    return *parsed.result.error();
                ICSExpansionDeadline deadline(expansionLimit, clock,
                                              [cancellation] { return cancellation.isCancelled(); });
                const ICSIndexedExpansion expansion = ICSOccurrenceExpander::expandIndexed(
                    parsed.result->events, window, zone, deadline, ICSOccurrenceExpander::maxOccurrences);
                qint64 upcoming = 0;
                for (const ICSOccurrenceRef& ref : expansion.occurrences) {
                    // Counts starts from now on. With now at 10:00, an occurrence starting at
                    // exactly 10:00 counts and one that began at 09:00 and still runs does not.
                    if (ref.start >= now)
                        ++upcoming;
                }
                return CalendarLinkPreview{parsed.result->calendarName, parsed.result->calendarColorHex, upcoming,
                                           expansion.isComplete};
            });
    std::optional<CalendarLinkResult<CalendarLinkPreview>> preview = co_await working;
    if (!preview)
        co_return checkFailed(url, Kind::cancelled);
    if (!*preview)
        co_return checkFailed(url, *preview->error());
    co_return *preview;
}

// MARK: refresh

bool FeedStoreCore::refreshFailed(const Uuid& id, const QString& host, CalendarLinkStatus status,
                                  CalendarLinkFetchError error)
{
    // Saves the caller's status with all its changes, such as a newly marked rejected body, and
    // not just the error. The last success stays. The result is false so that refresh can return
    // it directly.
    status.lastError = error;
    files_.saveStatus(status, id);
    log(u"Calendar link refresh failed id=%1 host=%2 error=%3"_s.arg(id.text(), host, error.description()));
    return false;
}

// Returns true only if a body that differs from the cached one was installed. Failures, "not
// modified", unchanged bodies and overtaken refreshes all give false. The status is loaded again
// after each download and parse, because other calls may have saved it meanwhile.
QCoro::Task<bool> FeedStoreCore::refresh(Uuid id, CancellationToken cancellation)
{
    const std::shared_ptr<FeedStoreCore> self = shared_from_this();
    if (disabled_.contains(id) || removed_.contains(id))
        co_return false;

    // The keyring may block for as long as its service takes to answer (a stopped one: two D-Bus
    // time-outs), so the read runs on a thread of its own and this executor keeps answering every
    // other link and query meanwhile. A refresh of a link whose address is being read waits for
    // that read.
    CalendarLinkSecretRead read = CalendarLinkSecretRead::unavailable();
    // Without a source of secrets the read stays "unavailable" and is reported as such below.
    if (options_.secrets) {
        const qint64 generationBefore = generations_.value(id, 0);
        const qint64 epochBefore = epoch_;
        QFuture<CalendarLinkSecretRead> reading = keyringReads_.read(id);
        read = co_await reading;
        // Removed (perhaps added again), disabled or given up meanwhile: the answer is for a link
        // that this refresh no longer speaks for.
        if (generations_.value(id, 0) != generationBefore || epoch_ != epochBefore || disabled_.contains(id)
            || removed_.contains(id) || cancellation.isCancelled())
            co_return false;
    }
    const auto keyringFailed = [&](Kind kind, const QString& line) {
        CalendarLinkStatus status = files_.loadStatus(id);
        status.lastError = CalendarLinkFetchError(kind);
        files_.saveStatus(status, id);
        log(line + id.text());
        return false;
    };
    switch (read.kind) {
    case CalendarLinkSecretRead::Kind::found:
        break;
    case CalendarLinkSecretRead::Kind::absent:
        co_return keyringFailed(Kind::missingURL, u"Calendar link missing URL id="_s);
    case CalendarLinkSecretRead::Kind::needsAccess:
        co_return keyringFailed(Kind::keychainAccessNeeded, u"Calendar link URL needs keyring access id="_s);
    case CalendarLinkSecretRead::Kind::unavailable:
        co_return keyringFailed(Kind::keychainUnavailable, u"Calendar link URL not read: keyring unavailable id="_s);
    // Leaves the status as it was: neither an error nor a success is recorded.
    case CalendarLinkSecretRead::Kind::deferred:
        co_return false;
    }
    const Url url = *read.url;
    const QString host = hostOf(url);

    const qint64 generation = generations_.value(id, 0);
    const qint64 epoch = epoch_;
    // The latest refresh of an id wins. If refresh 2 starts while refresh 1 downloads, the count
    // is 2, so refresh 1 finds itself overtaken and returns without saving anything.
    const qint64 request = (requestSequence_[id] += 1);
    const auto overtaken = [&] {
        return generations_.value(id, 0) != generation || epoch_ != epoch || requestSequence_.value(id, 0) != request
               || disabled_.contains(id) || cancellation.isCancelled();
    };

    CalendarLinkStatus status = files_.loadStatus(id);
    FeedRequest feedRequest{url, std::nullopt, std::nullopt};
    // Validators are sent only with a usable body behind them; a "not modified" would otherwise
    // confirm a cache that cannot be shown.
    if (files_.hasBody(id) && !cacheUnreadable_.contains(id)) {
        feedRequest.ifNoneMatch = status.etag;
        feedRequest.ifModifiedSince = status.lastModified;
    }
    const bool conditional = feedRequest.ifNoneMatch || feedRequest.ifModifiedSince;

    QCoro::Task<CalendarLinkResult<FeedResponse>> downloading = perform(feedRequest, cancellation);
    CalendarLinkResult<FeedResponse> fetched = co_await downloading;
    if (overtaken())
        co_return false;
    status = files_.loadStatus(id);
    if (!fetched)
        co_return refreshFailed(id, host, status, *fetched.error());

    if (fetched->statusCode == 304 && !files_.hasBody(id)) {
        // Nothing cached to keep: ask once more, unconditionally.
        QCoro::Task<CalendarLinkResult<FeedResponse>> again = perform(feedRequest.unconditional(), cancellation);
        fetched = co_await again;
        if (overtaken())
            co_return false;
        status = files_.loadStatus(id);
        if (!fetched)
            co_return refreshFailed(id, host, status, *fetched.error());
        if (fetched->statusCode == 304)
            co_return refreshFailed(id, host, status, Kind::noData);
    } else if (fetched->statusCode == 304 && !conditional) {
        // "Not modified" answers no question that was asked: the request carried no validators
        // (the cached body was unreadable, or the status kept none), so nothing was confirmed.
        co_return refreshFailed(id, host, status, Kind::noData);
    }

    if (fetched->statusCode == 304) {
        status.lastSuccess = options_.now();
        // Asked before rejectedBody is reset, since the answer depends on it. The reset follows
        // because the server again confirms the cached body, so the refused one is no longer what
        // it serves.
        if (cachedBodyTooComplex(id, status, status.rejectedBody.has_value()))
            status.lastError = CalendarLinkFetchError(Kind::tooComplex);
        else
            status.lastError.reset();
        status.rejectedBody.reset();
        const bool loaded = feeds_.contains(id);
        if (loaded)
            status.timedOutBody.reset();
        files_.saveStatus(status, id);
        if (loaded)
            co_return false;
        // The retry announced after a first time-out: the body is confirmed as current, so its
        // failure flags go and it is loaded again. A body known to be too complex is left alone.
        if (loadFailed_.contains(id) && !cacheTooComplex_.contains(id)) {
            loadFailed_.remove(id);
            cacheUnreadable_.remove(id);
            if (!work_.contains(id)) {
                const Instant now = options_.now();
                const QTimeZone zone = options_.calendarZone();
                startWork(id, std::nullopt, FeedHorizon::covering({now, now}, now, zone), zone);
            }
        }
        co_return false;
    }
    if (fetched->statusCode != 200)
        co_return refreshFailed(id, host, status, CalendarLinkFetchError::http(fetched->statusCode));

    FeedResponse response = std::move(fetched).value();
    const QString digest = FeedBodyDigest::of(response.body);
    // Compared before the status takes the new digest, as the comparison uses the old one.
    const bool differs = files_.cachedBodyDiffers(id, response.body, digest, status);
    const bool loaded = feeds_.contains(id);
    bool afterRejection = false;
    // For the body rejected last time this ends the refresh with the same error and without
    // another parse. Another body goes on, and the flag remembers that the saved error was about
    // the rejected one.
    const auto rejectionTest = [&]() -> std::optional<bool> {
        if (status.rejectedBody == digest)
            return refreshFailed(id, host, status, Kind::tooComplex);
        afterRejection = true;
        return std::nullopt;
    };
    // The same bytes are already loaded, or known to be too complex, so nothing is parsed. The
    // validators are still updated, since a server can send new ones with an unchanged body.
    if (!differs && (loaded || cacheTooComplex_.contains(id))) {
        const bool wasRejected = status.rejectedBody.has_value();
        status.rejectedBody.reset();
        status.bodyDigest = digest;
        if (loaded)
            status.timedOutBody.reset();
        status.lastSuccess = options_.now();
        if (cachedBodyTooComplex(id, status, wasRejected))
            status.lastError = CalendarLinkFetchError(Kind::tooComplex);
        else
            status.lastError.reset();
        status.etag = response.etag;
        status.lastModified = response.lastModified;
        files_.saveStatus(status, id);
        co_return false;
    }
    if (status.rejectedBody) {
        if (const std::optional<bool> rejected = rejectionTest())
            co_return *rejected;
    }
    // Two time-outs on record for these bytes, counted here or while loading the cache: the body
    // is rejected without a third try.
    if (status.timeouts(digest) >= 2) {
        status.rejectedBody = digest;
        co_return refreshFailed(id, host, status, Kind::tooComplex);
    }

    // Parse and prepare under the gate, off the executor.
    const Instant now = options_.now();
    // Zone, time, year and owner are fixed before the parse and stored with the record at the end,
    // so the record describes what was really expanded even if they change meanwhile.
    const QTimeZone zone = options_.calendarZone();
    const DateInterval horizon = FeedHorizon::covering({now, now}, now, zone);
    const int year = FeedHorizon::year(now, zone);
    const std::optional<QString> owner =
        owners_.contains(id) ? std::optional<QString>(owners_.value(id)) : std::nullopt;
    const ICSClock::Duration parseLimit = options_.parseTimeLimit;
    const ICSClock::Duration expansionLimit = options_.expansionTimeLimit;
    const ICSClock clock = options_.clock;
    const GatedRunner runner(gate_, GatedWork::refresh);
    // Shared because the pool job parses the bytes and writeBody needs them afterwards.
    const auto body = std::make_shared<const QByteArray>(std::move(response.body));
    QFuture<std::optional<RefreshWork>> working = runner.start<RefreshWork>(
        cancellation, pool_, options_.beforeParse,
        [body, parseLimit, expansionLimit, clock, zone, now, horizon, owner, cancellation]() -> RefreshWork {
            if (cancellation.isCancelled())
                return {};
            FeedBody::ParseOutcome parsed =
                FeedBody::timedParseBody(*body, parseLimit, zone, now, owner, clock, cancellation);
            if (!parsed.result)
                return {*parsed.result.error(), parsed.timedOut};
            return {FeedBody::prepare(std::move(parsed.result).value(), expansionLimit, horizon, zone, now, owner,
                                      FeedBody::maxPeoplePerBody, FeedBody::minimumScanTime, clock, {}, cancellation),
                    false};
        });
    std::optional<RefreshWork> worked = co_await working;
    // The last test for being overtaken. No co_await follows, so the writes and map changes below
    // run without another call of this executor in between.
    if (overtaken() || !worked)
        co_return false;
    status = files_.loadStatus(id);

    if (!worked->result) {
        const CalendarLinkFetchError error = *worked->result.error();
        if (error.kind() != Kind::tooComplex)
            co_return refreshFailed(id, host, status, error);
        // Three cases for a body A that ran out of time. At its first time-out with no mark, A is
        // marked and retried quietly. If another body is marked, the mark moves to A and the error
        // is shown, but A is not rejected yet. Otherwise, as at a second time-out, A is rejected
        // below.
        if (worked->timedOut && status.noteTimeout(digest) == 1) {
            if (!status.timedOutBody) {
                status.timedOutBody = digest;
                files_.saveStatus(status, id);
                log(u"Calendar link body took too long to parse; trying again next refresh id="_s + id.text());
                co_return false;
            }
            if (*status.timedOutBody != digest) {
                status.timedOutBody = digest;
                co_return refreshFailed(id, host, status, Kind::tooComplex);
            }
        }
        status.rejectedBody = digest;
        co_return refreshFailed(id, host, status, Kind::tooComplex);
    }

    Prepared prepared = std::move(worked->result).value();
    status.rejectedBody.reset();
    status.timedOutBody.reset();
    status.clearTimeouts(digest);
    CalendarLinkStatus beforeBody = status;
    beforeBody.bodyDigest.reset();
    beforeBody.etag.reset();
    beforeBody.lastModified.reset();
    // Until the body is written the status names no body and no validators, so a process ended
    // in between leaves an old body that is compared by its bytes and asked for unconditionally.
    if (!files_.saveStatus(beforeBody, id))
        co_return refreshFailed(id, host, status, Kind::cacheWriteFailed);
    // On failure refreshFailed saves the status that still has the old digest and validators,
    // replacing the stripped one just written.
    if (!files_.writeBody(id, *body))
        co_return refreshFailed(id, host, status, Kind::cacheWriteFailed);
    status.bodyDigest = digest;
    status.lastSuccess = options_.now();
    // A new body starts without an error; recordExpansion below sets "too complex" again if it did
    // not expand fully. For unchanged bytes the earlier verdict is kept.
    if (differs)
        status.lastError.reset();
    else if (cachedBodyTooComplex(id, status, afterRejection))
        status.lastError = CalendarLinkFetchError(Kind::tooComplex);
    else
        status.lastError.reset();
    status.etag = response.etag;
    status.lastModified = response.lastModified;
    if (!files_.saveStatus(status, id)) {
        // The new validators must not stay in use when the status could not be saved with them, so
        // they are dropped and the next request asks for the full body.
        CalendarLinkStatus unconditional = status;
        unconditional.etag.reset();
        unconditional.lastModified.reset();
        files_.saveStatus(unconditional, id);
        log(u"Calendar link status not saved after a new body; next request unconditional id="_s + id.text());
    }
    // The same bytes were loaded from disk while this parse ran, so that record stands and nobody
    // is notified.
    if (!differs && feeds_.contains(id))
        co_return false;

    // A running job started from the body just replaced. Once it is out of work_, finish ignores
    // its result.
    if (const auto job = work_.constFind(id); job != work_.constEnd())
        job->task.cancel();
    work_.remove(id);
    loadFailed_.remove(id);
    cacheUnreadable_.remove(id);
    cacheTooComplex_.remove(id);
    // A new version makes an older record or outcome of this id stop matching the feed.
    const qint64 version = ++nextVersion_;
    feeds_.insert(id, Feed{prepared.calendarName, prepared.calendarColorHex, version});
    const bool isComplete = prepared.isComplete;
    // Filled from the refresh's own preparation, so the body just written need not be read and
    // parsed again.
    ready_.insert(id, Ready{version, horizon, ZoneKey::of(zone), year, prepared.calendarName,
                            std::move(prepared.events), std::move(prepared.occurrences), std::move(prepared.digests),
                            prepared.longest, owner, prepared.peopleCapped});
    recordExpansion(id, version, isComplete);
    // Comes last, so that a query made in answer to it finds the new feed, record and status.
    notifyReady(id);
    // False when the same bytes were put back after a failed load: the records are new, but the
    // feed did not change.
    co_return differs;
}

} // namespace vantory
