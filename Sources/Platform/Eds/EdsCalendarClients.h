#pragma once

#include "LauncherCore/Calendars/SystemCalendarEvent.h"
#include "Platform/Eds/EdsReadResult.h"
#include "SharedCore/Instant.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

typedef struct _ESourceRegistry ESourceRegistry;

namespace vantory {

class EdsCalendarConnection;
class EdsCalendarSession;

// The store's calendars, each opened on first read and then kept, on a thread of its own
// (`EdsCalendarConnection`), with a view on it that reports changes (`EdsCalendarWatches`). Any
// thread.
class EdsCalendarClients {
public:
    // `calendarTimeout` bounds a read of all the calendars together; `reopenPause` is the first pause
    // between two opens of a calendar whose backend keeps going away.
    EdsCalendarClients(std::chrono::seconds calendarTimeout, std::chrono::milliseconds reopenPause);
    ~EdsCalendarClients();
    EdsCalendarClients(const EdsCalendarClients&) = delete;
    EdsCalendarClients& operator=(const EdsCalendarClients&) = delete;

    // Reads the named calendars side by side and waits for them until one deadline for all: the
    // occurrences of each calendar that answered in time that overlap [start, end) (see
    // `EdsCalendarConnection::read`), and for the others what they last gave. A calendar still busy
    // with an earlier read (an open that goes on) is not waited for again: it is read once it
    // answers, and its new contents are reported as a change. A calendar that reports a change while
    // the read waits for another is read again at once, so that what it has in hand is current, and
    // the read gives it as that later read found it: never older than what it has in hand. Calendars
    // read before and not named now are closed. Nothing once the store stops or its session bus is
    // gone, nor when the stop cuts the read short. Blocks the calling thread; one read at a time.
    EdsReadResult read(ESourceRegistry* registry, const QStringList& calendarUids, Instant start, Instant end,
                       const QByteArray& zoneId);
    // What each of the named calendars last gave, without asking it anything; in the given order.
    QList<SystemCalendarContents> lastGiven(const QStringList& calendarUids) const;

    // Closes a calendar that left the registry or is no longer read, and forgets what it gave.
    void forget(const QString& calendarUid);

    // The read under way ends at once, later reads read nothing, and the calendars and the watches
    // close on their threads.
    void stop();
    // After `stop`: waits until the calendars' threads have ended, at most until `deadline`; false
    // when one has not (it is left to run out).
    bool finish(std::chrono::steady_clock::time_point deadline);
    // After `stop`: the same for the watches' thread.
    bool finishWatches(std::chrono::steady_clock::time_point deadline);

    // Called on any thread when an open calendar changes, is watched anew after its backend went
    // away, or gave something new that nobody waited for any more. Once it returns, the handler it
    // replaced has returned from every call.
    void setChangeHandler(std::function<void()> handler);

private:
    // What the read under way asks of each calendar, and which it asked.
    struct Reading {
        std::shared_ptr<ESourceRegistry> registry;
        Instant start;
        Instant end;
        QByteArray zoneId;
        QSet<QString> asked;
    };

    // With `mutex_` held: the connection of the calendar, made when there is none; nothing once stopped.
    std::shared_ptr<EdsCalendarConnection> connection(const QString& uid);
    // The calendars read before that `calendarUids` no longer names.
    QStringList unread(const QStringList& calendarUids) const;
    // While a read waits: a calendar that reported a change, and has answered, is read again.
    void readAgainWhileWaiting(const QString& uid);

    std::shared_ptr<EdsCalendarSession> session_;
    // Guards the connections, the read under way and the stop.
    mutable std::mutex mutex_;
    QHash<QString, std::shared_ptr<EdsCalendarConnection>> connections_;
    std::optional<Reading> reading_;
    bool stopped_ = false;
};

} // namespace vantory
