// A stand-in for the calendar factory, for the tests of a factory that ends while a calendar is
// opened: "CalendarFactoryStandIn <factory's bus name>" asks the session bus for that name, in line
// behind its owner, prints "queued" (or "owner") once the bus has answered, and ends with status 3,
// without an answer, the moment it is asked to open a calendar, as a factory killed then does, once
// it has printed "asked at <ms>", the time of the call on the machine's monotonic clock, which every
// process shares; every other call it gets is refused. It ends with status 0 when its standard input
// closes.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// On GDBus's worker thread, as the call comes in: nothing of it is answered.
GDBusMessage* endAtOpen(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer)
{
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL
        && g_strcmp0(g_dbus_message_get_member(message), "OpenCalendar") == 0) {
        std::printf("asked at %lld\n", static_cast<long long>(g_get_monotonic_time() / 1000));
        std::fflush(stdout);
        _exit(3);
    }
    return message;
}

gboolean endAtInputClosed(GIOChannel*, GIOCondition, gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: CalendarFactoryStandIn BUS-NAME\n", stderr);
        return 2;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::fprintf(stderr, "no session bus: %s\n", error->message);
        return 1;
    }
    g_dbus_connection_add_filter(bus, &endAtOpen, nullptr, nullptr);
    // Flags 0: in line behind the owner, never in its place.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", argv[1], 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) {
        std::fprintf(stderr, "the name was refused: %s\n", error->message);
        return 1;
    }
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    // 1: the primary owner; 2: in the queue.
    std::puts(answer == 1 ? "owner" : answer == 2 ? "queued" : "refused");
    std::fflush(stdout);
    if (answer != 1 && answer != 2)
        return 1;

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &endAtInputClosed, loop);
    g_main_loop_run(loop);
    g_io_channel_unref(input);
    g_main_loop_unref(loop);
    g_object_unref(bus);
    return 0;
}
