#pragma once

#include "LauncherCore/Calendars/SystemCalendarEvent.h"
#include "Platform/Eds/EdsCalendarWatches.h"
#include "Platform/Eds/EdsServiceLosses.h"
#include "SharedCore/LogSink.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;

namespace vantory {

// What the store's calendars share, each opened and read on a thread of its own: the stop, GIO's
// session connection with the losses of the store's processes counted on it, the change watches,
// the reasons for skips already logged and what each calendar last gave. Any thread.
class EdsCalendarSession {
public:
    // `calendarTimeout` bounds each read of a calendar, however often it is opened again because its
    // backend went away; `reopenPause` is the first pause between two such opens.
    EdsCalendarSession(std::chrono::seconds calendarTimeout, std::chrono::milliseconds reopenPause);
    ~EdsCalendarSession();
    EdsCalendarSession(const EdsCalendarSession&) = delete;
    EdsCalendarSession& operator=(const EdsCalendarSession&) = delete;

    std::chrono::seconds timeout() const { return timeout_; }
    std::chrono::milliseconds reopenPause() const { return reopenPause_; }

    // Cancelled once, when the store stops: every call under way ends at once.
    GCancellable* stopping() const { return stopping_; }
    void stop();
    // The store stops, or its session bus is gone: nothing is opened or read any more.
    bool ending() const;
    // Says once, in the log, that nothing is read any more because the session bus is gone.
    void logIfBusGone();
    // Takes up GIO's session connection, once, and counts the store's losses on it: once it is
    // closed the session is ending, and nothing is opened on it (GIO would ask a closed connection
    // for a new client's signals).
    void adoptBus();

    EdsServiceLosses& losses() { return losses_; }
    EdsCalendarWatches& watches() { return watches_; }

    // Logs why a calendar gave nothing, unless that was the reason last logged for it: a calendar
    // that keeps failing the same way is tried at every read but logged once, until it reads or
    // fails otherwise.
    void reportSkip(const QString& uid, const QString& message, LogLevel level = LogLevel::error);
    // The calendar was read.
    void clearSkip(const QString& uid);

    // Keeps what a read of the calendar gave as the contents it last gave, when they differ from those
    // kept before (or none were); whether they did. Nothing is kept once `closing` is cancelled: the
    // calendar was closed (removed from the store, or no longer read), and a read that ends after
    // `forget` must not put its contents back.
    bool keepIfChanged(const SystemCalendarContents& contents, GCancellable* closing);
    // What each of the calendars that gave anything last gave, in the given order.
    QList<SystemCalendarContents> lastGiven(const QStringList& uids) const;
    std::optional<SystemCalendarContents> lastGiven(const QString& uid) const;
    // The calendar is no longer read (removed from the store, or no longer asked for): neither its
    // contents nor its skips are kept. Its connection is stopped first, which cancels its `closing`.
    void forget(const QString& uid);

private:
    bool busClosed() const;

    const std::chrono::seconds timeout_;
    const std::chrono::milliseconds reopenPause_;
    GCancellable* stopping_;
    EdsServiceLosses losses_;
    EdsCalendarWatches watches_;
    // Guards the bus, the skips and the contents.
    mutable std::mutex mutex_;
    GDBusConnection* bus_ = nullptr;
    std::atomic<bool> busGoneLogged_ = false;
    QHash<QString, QString> skipped_;
    QHash<QString, SystemCalendarContents> given_;
};

} // namespace vantory
