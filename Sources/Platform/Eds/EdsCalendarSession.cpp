/*
 * Holds the state that calendar threads share and lets each find out when to give up. A read can
 * be refused early through `ending`, which combines the stop with a closed bus. Its outcome then
 * goes either to the skip table, which filters repeated log lines, or to the table of last
 * contents, which tells whether anything changed. One mutex guards both tables and the bus
 * pointer, while logging and the loss watch run outside it.
 */
#include "Platform/Eds/EdsCalendarSession.h"

#include "SharedCore/FileLogger.h"

#include <gio/gio.h>

namespace vantory {

namespace {

const FileLogger& logger()
{
    static const FileLogger instance(LogCategory::systemCalendar);
    return instance;
}

} // namespace

EdsCalendarSession::EdsCalendarSession(std::chrono::seconds calendarTimeout, std::chrono::milliseconds reopenPause)
    : timeout_(calendarTimeout),
      reopenPause_(reopenPause),
      stopping_(g_cancellable_new())
{
}

EdsCalendarSession::~EdsCalendarSession()
{
    watches_.stop();
    if (bus_)
        g_object_unref(bus_);
    g_object_unref(stopping_);
}

void EdsCalendarSession::stop()
{
    g_cancellable_cancel(stopping_);
    watches_.stop();
}

bool EdsCalendarSession::ending() const
{
    return g_cancellable_is_cancelled(stopping_) || busClosed();
}

bool EdsCalendarSession::busClosed() const
{
    // With no connection taken up yet, or after a failed attempt, this is false, so a missing bus
    // does not count as a closed one.
    const std::lock_guard lock(mutex_);
    return bus_ && g_dbus_connection_is_closed(bus_);
}

void EdsCalendarSession::logIfBusGone()
{
    // The exchange lets one thread through, even when several find the bus closed together.
    if (busClosed() && !busGoneLogged_.exchange(true))
        logger().notice(QStringLiteral("The session bus is gone: calendars are no longer opened or read"));
}

void EdsCalendarSession::adoptBus()
{
    GDBusConnection* bus = nullptr;
    {
        const std::lock_guard lock(mutex_);
        // A failure leaves the pointer null, so the next call tries again. The mutex is held
        // meanwhile, and cancelling `stopping_` ends the wait.
        if (!bus_)
            bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, stopping_, nullptr);
        // A reference of its own keeps the connection alive once the mutex is let go.
        if (bus_)
            bus = G_DBUS_CONNECTION(g_object_ref(bus_));
    }
    if (!bus)
        return;
    losses_.watch(bus);
    g_object_unref(bus);
}

void EdsCalendarSession::reportSkip(const QString& uid, const QString& message, LogLevel level)
{
    {
        const std::lock_guard lock(mutex_);
        const auto last = skipped_.constFind(uid);
        // Only the last message counts: A, A, B, A logs A, B, A.
        if (last != skipped_.cend() && *last == message)
            return;
        skipped_.insert(uid, message);
    }
    if (level == LogLevel::error)
        logger().error(message);
    else
        logger().notice(message);
}

void EdsCalendarSession::clearSkip(const QString& uid)
{
    const std::lock_guard lock(mutex_);
    skipped_.remove(uid);
}

bool EdsCalendarSession::keepIfChanged(const SystemCalendarContents& contents, GCancellable* closing)
{
    const std::lock_guard lock(mutex_);
    // Under the mutex that `forget` takes: a calendar closed before it has nothing kept after it.
    if (g_cancellable_is_cancelled(closing))
        return false;
    const auto kept = given_.constFind(contents.calendarIdentifier);
    if (kept != given_.cend() && *kept == contents)
        return false;
    given_.insert(contents.calendarIdentifier, contents);
    return true;
}

QList<SystemCalendarContents> EdsCalendarSession::lastGiven(const QStringList& uids) const
{
    QList<SystemCalendarContents> result;
    // One lock spans the loop, so no read's result lands halfway. Calendars without contents are
    // left out, so positions may not match `uids`.
    const std::lock_guard lock(mutex_);
    for (const QString& uid : uids) {
        const auto kept = given_.constFind(uid);
        if (kept != given_.cend())
            result.append(*kept);
    }
    return result;
}

std::optional<SystemCalendarContents> EdsCalendarSession::lastGiven(const QString& uid) const
{
    const std::lock_guard lock(mutex_);
    const auto kept = given_.constFind(uid);
    if (kept == given_.cend())
        return std::nullopt;
    return *kept;
}

void EdsCalendarSession::forget(const QString& uid)
{
    const std::lock_guard lock(mutex_);
    given_.remove(uid);
    skipped_.remove(uid);
}

} // namespace vantory
