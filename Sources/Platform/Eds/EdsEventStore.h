#pragma once

#include "LauncherCore/Calendars/CalendarFetchWindow.h"
#include "LauncherCore/Calendars/SystemCalendarEvent.h"
#include "Platform/Eds/EdsCalendarSource.h"
#include "Platform/Eds/EdsReadResult.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QThread>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace vantory {

class EdsCalendarClients;
class EdsSourceRegistry;

struct EdsTimeouts {
    // For reaching the registry (its first start in a session takes a few seconds).
    std::chrono::milliseconds connect{std::chrono::seconds(20)};
    // For reading the calendars, side by side: how long a read waits for them, and how long each
    // calendar's read may take besides the open. An open still under way then goes on.
    std::chrono::seconds calendar{30};
    // Before the second open of a calendar whose backend keeps going away; doubled before each
    // later one.
    std::chrono::milliseconds reopenPause{100};
};

// The system calendar store on Evolution Data Server: the source registry of the session bus, its
// calendars and their events. There is no permission to ask for: reaching the registry is access.
// GUI thread; each calendar is opened and read on a thread of its own, and a reader thread of the
// store's waits for them.
class EdsEventStore : public QObject {
    Q_OBJECT
public:
    enum class ConnectionState { notConnected, connecting, connected, unavailable };

    explicit EdsEventStore(EdsTimeouts timeouts = {}, QObject* parent = nullptr);
    ~EdsEventStore() override;

    ConnectionState connectionState() const { return state_; }
    // The raw status in the shared numbering: not determined until the registry was tried, full
    // access once it answered, restricted when it is missing or did not answer in time.
    int authorizationStatus() const;

    // Connects to the registry once; later calls share the attempt and its outcome. A registry
    // that answers only after the time-out is still taken up when it does.
    QCoro::Task<bool> connectToRegistry();

    // After an attempt that failed, and with none under way, tries the registry again in the
    // background: the store may have been installed, started or repaired since. Access stays as
    // it is meanwhile; a success changes it to full access and is announced by `storeChanged`.
    void retryIfUnavailable();

    // At quit, and when the store goes: the registry's creation and the read under way are
    // cancelled, nothing is opened any more, the calendars close and the reader, calendar and watch
    // threads end, waited for at most `stopPatience` together; then the registry is released.
    // Afterwards nothing is read and access is restricted. A thread that does not end in time (a
    // backend that ignores the cancel, or holds a watch's start) is left to the end of the process,
    // with what it uses.
    void stop();
    static constexpr std::chrono::milliseconds stopPatience{2000};

    // The enabled calendars; empty until connected.
    QList<EdsCalendarSource> calendars() const;

    // The occurrences of the named calendars that overlap the window, all-day and floating times in
    // `zone`, read side by side within one deadline; for a calendar that did not answer in time,
    // what it last gave. Calendars read before and not named now are closed. Empty when not
    // connected.
    QFuture<EdsReadResult> readEvents(const QStringList& calendarUids, CalendarFetchWindow window,
                                      const QTimeZone& zone);
    // What each of the named calendars last gave, asking nothing; empty when not connected.
    QList<SystemCalendarContents> eventsInHand(const QStringList& calendarUids) const;

Q_SIGNALS:
    // Calendars were added, removed or changed, an open calendar's events changed, or a calendar
    // gave something new after the read that asked for it. A burst of changes gives one signal.
    void storeChanged();

private:
    void startAttempt();
    void finishConnecting(bool connected);
    void noteChange();

    EdsTimeouts timeouts_;
    ConnectionState state_ = ConnectionState::notConnected;
    std::unique_ptr<EdsSourceRegistry> registry_;
    std::shared_ptr<EdsCalendarClients> clients_;
    std::optional<QPromise<bool>> connecting_;
    std::optional<QFuture<bool>> connection_;
    // A registry connection is under way (it may outlive its time-out).
    bool attemptPending_ = false;
    bool changePending_ = false;
    bool stopped_ = false;
    // Waits for each read of the calendars, which run on threads of their own. Owned; left running
    // on purpose when it does not end in time at the stop.
    QThread* reader_;
    QObject* readerContext_;
};

} // namespace vantory
