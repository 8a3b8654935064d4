#include "Platform/Eds/EdsOpenCalendar.h"

#include "Platform/Eds/EdsCalendarSession.h"
#include "Platform/Eds/EdsErrorText.h"

#include <libecal/libecal.h>

namespace vantory {

namespace {

// The unique name of the process that owns the client's bus name now (the calendar factory that
// serves it); empty when no process does or the bus did not say.
QByteArray currentOwner(EClient* client, GCancellable* cancellable)
{
    gchar* busName = e_client_dup_bus_name(client);
    // GIO's connection to the session bus, which the calendar clients share.
    GDBusConnection* bus = busName ? g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, nullptr) : nullptr;
    QByteArray owner;
    if (bus) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
            g_variant_new("(s)", busName), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable, nullptr);
        if (reply) {
            const gchar* name = nullptr;
            g_variant_get(reply, "(&s)", &name);
            owner = name;
            g_variant_unref(reply);
        }
        g_object_unref(bus);
    }
    g_free(busName);
    return owner;
}

} // namespace

EdsOpenCalendar::EdsOpenCalendar(QString uid, EdsCalendarSession& session, BackendDied backendDied, void* data)
    : uid_(std::move(uid)),
      session_(session),
      backendDied_(backendDied),
      data_(data)
{
}

EdsOpenCalendar::~EdsOpenCalendar()
{
    close();
}

bool EdsOpenCalendar::open(ESourceRegistry* registry, GCancellable* closing, EdsReadAttempt& attempt)
{
    ESource* source = e_source_registry_ref_source(registry, uid_.toUtf8().constData());
    if (!source) {
        attempt.skip = QStringLiteral("Calendar %1 is no longer in the registry").arg(uid_);
        attempt.skipLevel = LogLevel::notice;
        return false;
    }
    GError* error = nullptr;
    const quint64 lossesBefore = session_.losses().count();
    // (guint32) -1: take what the calendar holds now rather than wait for a remote account to come
    // online; the view reports what arrives later.
    EClient* opened = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), closing, &error);
    g_object_unref(source);
    if (!opened) {
        // Cut off by the stop, nothing is wrong with the calendar; a process of the store that left
        // the bus meanwhile took the open with it.
        if (!g_cancellable_is_cancelled(closing)) {
            // A real failure, unless the store lost a process meanwhile (a bus that does not answer
            // ends the read anyway, as its end).
            const std::optional<quint64> lossesAfter = session_.losses().countAfterRoundTrip(closing);
            if (lossesAfter && *lossesAfter != lossesBefore)
                attempt.backendGone = true;
            else
                attempt.skip = QStringLiteral("Calendar %1 could not be opened and is skipped: %2")
                                   .arg(uid_, EdsErrorText::describe(error));
        }
        g_error_free(error);
        return false;
    }
    client_ = E_CAL_CLIENT(opened);
    return true;
}

void EdsOpenCalendar::finishOpen(GCancellable* cancellable, bool anew)
{
    owner_ = currentOwner(E_CLIENT(client_), cancellable);
    g_signal_connect(client_, "backend-died", G_CALLBACK(backendDied_), data_);
    gchar* email = nullptr;
    if (e_client_get_backend_property_sync(E_CLIENT(client_), E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS, &email,
                                           cancellable, nullptr)
        && email && *email)
        ownEmailAddress_ = QString::fromUtf8(email);
    g_free(email);
    // Watched before it is read: a change made meanwhile is reported, or is in the read.
    session_.watches().watch(uid_, client_, cancellable, anew);
}

bool EdsOpenCalendar::stillServed(GCancellable* cancellable) const
{
    return !owner_.isEmpty() && currentOwner(E_CLIENT(client_), cancellable) == owner_;
}

void EdsOpenCalendar::close()
{
    if (!client_)
        return;
    g_signal_handlers_disconnect_by_data(client_, data_);
    session_.watches().unwatch(uid_);
    g_clear_object(&client_);
    ownEmailAddress_.reset();
    owner_.clear();
}

} // namespace vantory
