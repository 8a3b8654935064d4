#include "Platform/DBus/SessionBusWatch.h"

#include <QFileInfo>

#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace vantory {

namespace {

// Runs at every GIO connection's "closed", before the connection's own handler, which raises
// SIGTERM when the bus of a connection made with exit-on-close (GIO's shared connections, which the
// calendar store and the keyring use) went away.
gboolean leaveTheEndToTheWatch(GSignalInvocationHint*, guint, const GValue* values, gpointer)
{
    g_dbus_connection_set_exit_on_close(G_DBUS_CONNECTION(g_value_get_object(&values[0])), FALSE);
    return TRUE;
}

// For every connection of the process from now on, whenever and on whichever thread a library made
// it: turning exit-on-close off on the shared connection once holds only while someone holds it, for
// one let go of is made anew, with exit-on-close on again, by the next library that asks for one.
void keepGioFromEndingTheProcess()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The signal is looked up in the class, which stays made.
        g_type_class_ref(G_TYPE_DBUS_CONNECTION);
        g_signal_add_emission_hook(g_signal_lookup("closed", G_TYPE_DBUS_CONNECTION), 0, &leaveTheEndToTheWatch,
                                   nullptr, nullptr);
    });
}

} // namespace

struct SessionBusWatch::State {
    QByteArray address;
    std::chrono::milliseconds patience;
    Handlers handlers;
    GMainContext* context = g_main_context_new();
    // Ends a connection still being made.
    GCancellable* stopping = g_cancellable_new();
    std::atomic<bool> stopped = false;
    bool reported = false;
    std::thread thread;

    ~State()
    {
        g_object_unref(stopping);
        g_main_context_unref(context);
    }

    void run();
    void reportLost();

    static void onClosed(GDBusConnection*, gboolean, GError*, gpointer state)
    {
        static_cast<State*>(state)->reportLost();
    }

    static gboolean onOverdue(gpointer state)
    {
        auto* self = static_cast<State*>(state);
        if (!self->stopped && self->handlers.overdue)
            self->handlers.overdue();
        return G_SOURCE_REMOVE;
    }
};

void SessionBusWatch::State::reportLost()
{
    if (reported || stopped)
        return;
    reported = true;
    if (handlers.lost)
        handlers.lost();
    GSource* timeout = g_timeout_source_new(guint(patience.count()));
    g_source_set_callback(timeout, &State::onOverdue, this, nullptr);
    g_source_attach(timeout, context);
    g_source_unref(timeout);
}

void SessionBusWatch::State::run()
{
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    GDBusConnection* connection =
        g_dbus_connection_new_for_address_sync(address.constData(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                                    | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, stopping, &error);
    g_clear_error(&error);
    gulong closedHandler = 0;
    if (connection) {
        closedHandler = g_signal_connect(connection, "closed", G_CALLBACK(&State::onClosed), this);
        if (g_dbus_connection_is_closed(connection))
            reportLost();
    } else {
        reportLost();
    }
    while (!stopped)
        g_main_context_iteration(context, TRUE);
    if (connection) {
        g_signal_handler_disconnect(connection, closedHandler);
        g_object_unref(connection);
    }
    // Whatever the connection left to dispatch here goes before the context does.
    while (g_main_context_iteration(context, FALSE)) { }
    g_main_context_pop_thread_default(context);
}

std::optional<QByteArray> SessionBusWatch::sessionAddress()
{
    const QByteArray named = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!named.isEmpty())
        return named;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return std::nullopt;
    const QByteArray socket = runtime + "/bus";
    if (!QFileInfo::exists(QString::fromLocal8Bit(socket)))
        return std::nullopt;
    gchar* escaped = g_dbus_address_escape_value(socket.constData());
    QByteArray address = "unix:path=" + QByteArray(escaped);
    g_free(escaped);
    return address;
}

SessionBusWatch::SessionBusWatch(QByteArray address, std::chrono::milliseconds patience, Handlers handlers)
    : state_(std::make_unique<State>())
{
    keepGioFromEndingTheProcess();
    state_->address = std::move(address);
    state_->patience = patience;
    state_->handlers = std::move(handlers);
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

SessionBusWatch::~SessionBusWatch()
{
    state_->stopped = true;
    g_cancellable_cancel(state_->stopping);
    // Wakes the iteration, or makes the next one return at once.
    g_main_context_wakeup(state_->context);
    state_->thread.join();
}

} // namespace vantory
