/*
 * Connects to the source registry, hands reads to a reader thread and reports changes, all steered
 * from the GUI thread. connectToRegistry starts the one shared attempt, and finishConnecting
 * settles it, whether by an answer, the time-out or the stop. Reads need the connected state; they
 * are queued on the reader thread, which calls the calendar clients and fulfils a future. Changes
 * from the registry, the clients and a successful connection meet in noteChange, which merges them
 * into one signal. After stop, reads return empty results and no new attempt starts.
 */
#include "Platform/Eds/EdsEventStore.h"

#include "LauncherCore/Calendars/CalendarAccess.h"
#include "Platform/Eds/EdsCalendarClients.h"
#include "Platform/Eds/EdsSourceRegistry.h"
#include "SharedCore/FileLogger.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroFuture>

namespace vantory {

EdsEventStore::EdsEventStore(EdsTimeouts timeouts, QObject* parent)
    : QObject(parent),
      timeouts_(timeouts),
      registry_(std::make_unique<EdsSourceRegistry>()),
      clients_(std::make_shared<EdsCalendarClients>(timeouts.calendar, timeouts.reopenPause)),
      reader_(new QThread),
      readerContext_(new QObject)
{
    reader_->setObjectName(QStringLiteral("Calendar reader"));
    // Gives the reader thread an object to post to: lambdas invoked on this context run there, one
    // after another in the order posted.
    readerContext_->moveToThread(reader_);
    reader_->start();
    QPointer self(this);
    registry_->setChangeHandler([this, self](const QString& removedUid) {
        if (!self)
            return;
        if (!removedUid.isEmpty())
            clients_->forget(removedUid);
        noteChange();
    });
    // Called on the calendars' threads, never after `stop` has cleared it; the call is dropped if the
    // store is gone by the time the GUI thread gets to it.
    clients_->setChangeHandler([this] {
        QMetaObject::invokeMethod(
            this, [this] { noteChange(); }, Qt::QueuedConnection);
    });
}

EdsEventStore::~EdsEventStore()
{
    stop();
}

void EdsEventStore::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    // Both handlers are cleared first, so that calendars closing below do not announce changes of
    // a store that is stopping.
    clients_->setChangeHandler({});
    registry_->setChangeHandler({});
    clients_->stop();
    // Reads already queued end at once (they read nothing now), and the thread ends after them.
    QMetaObject::invokeMethod(readerContext_, [] { QThread::currentThread()->quit(); });
    // One deadline covers all the waits below: if the reader takes 1500 of the 2000 ms, the
    // calendars and watches share the remaining 500.
    const QDeadlineTimer patience(stopPatience);
    // Destroying a running thread would abort the process: one that does not end in time is left to
    // run out (with the registry and the calendar it reads), and the process ends without its
    // finalizers.
    const bool readerEnded = reader_->wait(patience);
    if (readerEnded) {
        delete readerContext_;
        delete reader_;
    }
    if (!readerEnded || !clients_->finish(patience.deadline<std::chrono::steady_clock>()))
        FileLogger(LogCategory::systemCalendar)
            .notice(QStringLiteral("The calendar store did not end a read in time; it is left to run out"));
    if (!clients_->finishWatches(patience.deadline<std::chrono::steady_clock>()))
        FileLogger(LogCategory::systemCalendar)
            .notice(QStringLiteral("The calendar store did not end a change watch in time; it is left to run out"));
    readerContext_ = nullptr;
    reader_ = nullptr;
    registry_->stop();
    finishConnecting(false);
    // Set outright, since finishConnecting(false) leaves a connected state as it is.
    state_ = ConnectionState::unavailable;
}

int EdsEventStore::authorizationStatus() const
{
    switch (state_) {
    case ConnectionState::connected:
        return CalendarAuthorizationStatus::fullAccess;
    case ConnectionState::unavailable:
        return CalendarAuthorizationStatus::restricted;
    case ConnectionState::notConnected:
    case ConnectionState::connecting:
        return CalendarAuthorizationStatus::notDetermined;
    }
    return CalendarAuthorizationStatus::restricted;
}

QCoro::Task<bool> EdsEventStore::connectToRegistry()
{
    if (stopped_)
        co_return false;
    if (state_ == ConnectionState::connected)
        co_return true;
    if (state_ == ConnectionState::unavailable)
        co_return false;
    if (!connection_) {
        state_ = ConnectionState::connecting;
        connecting_.emplace();
        connecting_->start();
        // Taken before the attempt starts, because finishConnecting drops the promise; the future
        // stays and gives later callers the same outcome.
        connection_ = connecting_->future();
        startAttempt();
        QTimer::singleShot(timeouts_.connect, this, [this] {
            if (state_ == ConnectionState::connecting) {
                FileLogger(LogCategory::systemCalendar)
                    .notice(QStringLiteral("The calendar store did not answer in time"));
                finishConnecting(false);
            }
        });
    }
    // A local copy, so that nothing of the store is read once the coroutine resumes.
    const QFuture<bool> outcome = *connection_;
    const bool connected = co_await outcome;
    co_return connected;
}

void EdsEventStore::startAttempt()
{
    attemptPending_ = true;
    QPointer self(this);
    registry_->connect([self](bool connected) {
        if (!self)
            return;
        self->attemptPending_ = false;
        self->finishConnecting(connected);
    });
}

// The first attempt's promise is gone by now, so the outcome shows in the state and, on success,
// in storeChanged; a failure leaves the state unavailable. attemptPending_ keeps a second attempt
// out while a timed-out one may still answer.
void EdsEventStore::retryIfUnavailable()
{
    if (stopped_ || state_ != ConnectionState::unavailable || attemptPending_)
        return;
    startAttempt();
}

void EdsEventStore::finishConnecting(bool connected)
{
    // A late answer still counts: the registry may take long to start on a busy machine.
    if (connected)
        state_ = ConnectionState::connected;
    else if (state_ == ConnectionState::connecting)
        state_ = ConnectionState::unavailable;
    // Dropped with its first result, so an answer that comes after the time-out changes the state
    // without completing the promise again.
    if (connecting_) {
        connecting_->addResult(connected);
        connecting_->finish();
        connecting_.reset();
    }
    if (connected)
        noteChange();
}

QList<EdsCalendarSource> EdsEventStore::calendars() const
{
    return registry_->calendars();
}

QFuture<EdsReadResult> EdsEventStore::readEvents(const QStringList& calendarUids, CalendarFetchWindow window,
                                                 const QTimeZone& zone)
{
    // A read of no calendar still closes those read before.
    if (stopped_ || state_ != ConnectionState::connected)
        return QtFuture::makeReadyFuture(EdsReadResult());
    auto result = std::make_shared<QPromise<EdsReadResult>>();
    result->start();
    // The job holds the promise, the clients and the registry itself and does not touch the store,
    // so a reader left running after stop still has what it uses.
    QMetaObject::invokeMethod(readerContext_, [result, clients = clients_, registry = registry_->native(), calendarUids,
                                               window, zoneId = zone.id()] {
        result->addResult(clients->read(registry.get(), calendarUids, window.start, window.end, zoneId));
        result->finish();
    });
    return result->future();
}

QList<SystemCalendarContents> EdsEventStore::eventsInHand(const QStringList& calendarUids) const
{
    if (stopped_ || state_ != ConnectionState::connected)
        return {};
    return clients_->lastGiven(calendarUids);
}

void EdsEventStore::noteChange()
{
    if (changePending_)
        return;
    changePending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so that a change noted by a slot schedules another signal
        // instead of being lost. Three changes noted before the timer fires give one signal.
        changePending_ = false;
        Q_EMIT storeChanged();
    });
}

} // namespace vantory
