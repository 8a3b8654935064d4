#include "EdsSupport/EdsClientBus.h"

#include <gio/gio.h>

namespace vantory::test {

bool EdsClientBus::outlivesBus()
{
    // GIO keeps the connection only while something holds it, and makes a new one, which would end
    // the process, for the next caller: it is held for the rest of the process.
    static GDBusConnection* const held = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!held)
        return false;
    g_dbus_connection_set_exit_on_close(held, FALSE);
    return true;
}

bool EdsClientBus::isClosed()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return true;
    const bool closed = g_dbus_connection_is_closed(bus);
    g_object_unref(bus);
    return closed;
}

bool EdsClientBus::roundTrip(const QString& busName)
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, busName.toUtf8().constData(), "/", "org.freedesktop.DBus.Peer", "Ping",
                                    nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, &error);
    // An error that the peer or the bus sent is an answer as well.
    const bool answered = reply || g_dbus_error_is_remote_error(error);
    if (reply)
        g_variant_unref(reply);
    g_clear_error(&error);
    g_object_unref(bus);
    return answered;
}

} // namespace vantory::test
