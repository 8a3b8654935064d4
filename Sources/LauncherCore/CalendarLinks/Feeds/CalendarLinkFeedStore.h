#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkAdoptError.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCacheCleaning.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkPreview.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkResult.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkStatus.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedBody.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedDownload.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedEvents.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedHorizon.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedOccurrences.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedReadiness.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedStoreOptions.h"
#include "SharedCore/CancellationToken.h"
#include "SharedCore/DateInterval.h"
#include "SharedCore/Url.h"
#include "SharedCore/Uuid.h"

#include <QCoro/QCoroTask>

#include <QSet>
#include <QTimeZone>

#include <chrono>
#include <memory>
#include <optional>

class QThread;

namespace vantory {

class FeedStoreCore;

// Everything the application knows at run time about the feeds of its calendar links: it
// downloads them with conditional requests, keeps each link's last good body and status in the
// cache folder, parses and expands bodies in the background one at a time, answers occurrence
// queries from memory, and tells a readiness handler when a link's occurrences changed.
//
// The store is an actor: its state lives on a thread of its own, every call is posted there and
// the caller awaits the answer, which comes back on the caller's thread. Calls from one thread run
// in the order they were made; between the waits of one call (a download, a parse) others run.
// Failures of a feed never throw: they become the link's status. The application makes one store
// and keeps it for the life of the process; a store must outlive the calls made on it.
class CalendarLinkFeedStore final : public CalendarLinkCacheCleaning {
public:
    static constexpr qint64 maxBodyBytes = FeedDownload::maxBodyBytes;
    static constexpr int horizonDaysBack = FeedHorizon::daysBack;
    static constexpr int horizonDaysAhead = FeedHorizon::daysAhead;
    static constexpr std::chrono::seconds defaultParseTimeLimit{3};
    static constexpr qsizetype maxPeoplePerBody = FeedBody::maxPeoplePerBody;

    explicit CalendarLinkFeedStore(FeedStoreOptions options);
    ~CalendarLinkFeedStore() override;
    CalendarLinkFeedStore(const CalendarLinkFeedStore&) = delete;
    CalendarLinkFeedStore& operator=(const CalendarLinkFeedStore&) = delete;

    const std::shared_ptr<CalendarLinkSecretStoring>& secrets() const;

    // At quit, and when the store goes: downloads and work stop, calls still waiting are never
    // resumed, and the store's thread ends; later calls run on the calling thread and download
    // nothing. A call under way at quit may hold the store past the application's end, never its
    // thread.
    void stop();

    // Downloads a pasted address once, parses it and counts the occurrences of the next 14 days;
    // touches no link's state. Only a 200 answer is accepted.
    QCoro::Task<CalendarLinkResult<CalendarLinkPreview>> check(Url url, CancellationToken cancellation = {});
    // Fetches a saved link; true only when a body that differs from the cached one was parsed,
    // stored and installed. Cancelling the token makes it return false without writing.
    QCoro::Task<bool> refresh(Uuid id, CancellationToken cancellation = {});
    // The link's cached body read into events (a first load when none is loaded yet).
    QCoro::Task<std::optional<FeedEvents>> events(Uuid id);
    // The occurrences of the link's ready record in the window, at once; starts work when the
    // record does not serve the window, zone, year or owner, whose result arrives with a
    // readiness notification.
    QCoro::Task<std::optional<FeedOccurrences>> readyOccurrences(Uuid id, DateInterval window, QTimeZone zone,
                                                                 std::optional<QString> ownerEmail);
    // The same, after waiting once for the work in flight.
    QCoro::Task<std::optional<FeedOccurrences>> occurrences(Uuid id, DateInterval window, QTimeZone zone,
                                                            std::optional<QString> ownerEmail);

    // Called on the store's thread with each link whose occurrences changed; links notified while
    // no handler is set are replayed, once each, to the next one (on the caller's thread).
    void setReadinessHandler(FeedReadiness::Handler handler);
    // Cancels the work of disabled links and loads the cached bodies of enabled ones; an id in
    // both sets counts as enabled. A removed link named in either set is no longer removed.
    QCoro::Task<> setLinkStates(QSet<Uuid> enabled, QSet<Uuid> disabled);
    // Returns once no work is running or waiting, including work that finished work started.
    QCoro::Task<> settle();
    QCoro::Task<CalendarLinkStatus> status(Uuid id);
    // Forgets the link and deletes its files; nothing of it is fetched, loaded or adopted again
    // until the link states name it again.
    QCoro::Task<> remove(Uuid id) override;
    // Gives a new id the old one's cache, status and ready record; all or nothing for the new
    // id's files.
    QCoro::Task<std::optional<CalendarLinkAdoptError>> adopt(Uuid from, Uuid to);
    // Forgets every link and deletes the files named by a link.
    QCoro::Task<> removeAll();
    QCoro::Task<QSet<Uuid>> knownIDs() override;

private:
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<FeedStoreCore> core_;
    bool stopped_ = false;
};

} // namespace vantory
