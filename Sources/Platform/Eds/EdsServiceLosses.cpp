#include "Platform/Eds/EdsServiceLosses.h"

#include <gio/gio.h>

#include <atomic>

namespace vantory {

struct EdsServiceLosses::Counter {
    std::atomic<quint64> losses = 0;
};

namespace {

constexpr const char* storeNames = "org.gnome.evolution.dataserver";

// On GDBus's worker thread, as each message comes in: the count is right as soon as a reply that
// came after the signal is seen, whatever the thread that waits for that reply is doing.
GDBusMessage* countLoss(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer counter)
{
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL
        || g_strcmp0(g_dbus_message_get_member(message), "NameOwnerChanged") != 0
        || g_strcmp0(g_dbus_message_get_sender(message), "org.freedesktop.DBus") != 0)
        return message;
    GVariant* body = g_dbus_message_get_body(message);
    if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(sss)")))
        return message;
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    g_variant_get(body, "(&s&s&s)", &name, &oldOwner, nullptr);
    if (g_str_has_prefix(name, storeNames) && name[strlen(storeNames)] == '.' && *oldOwner)
        ++(*static_cast<std::shared_ptr<EdsServiceLosses::Counter>*>(counter))->losses;
    return message;
}

void forgetCounter(gpointer counter)
{
    delete static_cast<std::shared_ptr<EdsServiceLosses::Counter>*>(counter);
}

// Only the match rule matters: the bus sends the signal once some subscription asks for it.
void ignore(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer)
{
}

} // namespace

EdsServiceLosses::EdsServiceLosses() : counter_(std::make_shared<Counter>())
{
}

EdsServiceLosses::~EdsServiceLosses()
{
    if (!bus_)
        return;
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_dbus_connection_remove_filter(bus_, filter_);
    g_object_unref(bus_);
}

bool EdsServiceLosses::watch(GDBusConnection* bus)
{
    if (bus_)
        return true;
    // A subscription on a closed connection asks the bus for nothing, and GIO says so loudly.
    if (g_dbus_connection_is_closed(bus))
        return false;
    bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
    filter_ = g_dbus_connection_add_filter(bus_, &countLoss, new std::shared_ptr<Counter>(counter_), &forgetCounter);
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus", storeNames,
        G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE, &ignore, nullptr, nullptr);
    return true;
}

quint64 EdsServiceLosses::count() const
{
    return counter_->losses;
}

std::optional<quint64> EdsServiceLosses::countAfterRoundTrip(GCancellable* cancellable) const
{
    if (!bus_)
        return std::nullopt;
    // The bus answers in order: every signal it sent before this answer has been through the filter.
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, cancellable, nullptr);
    if (!reply)
        return std::nullopt;
    g_variant_unref(reply);
    return count();
}

} // namespace vantory
