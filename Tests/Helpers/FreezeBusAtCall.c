// Preloaded (LD_PRELOAD) into the vantory executable by the tests of the session bus's end, so that
// the bus goes while a call that blocks waits for its answer, every time and not once in many ends.
//
// VANTORY_FREEZE_BUS_AT=<member> and VANTORY_FREEZE_BUS_PID=<the bus daemon's process> hold the
// daemon still (SIGSTOP) just before the process sends its first method call of that name through
// libdbus (QtDBus sends every call so), then send the call, which the daemon now takes into its
// socket and never answers. Once the call is written it says so on standard error, with the name.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

// libdbus's own types, opaque here: the process has the library, the helper only passes them on.
typedef struct DBusConnection DBusConnection;
typedef struct DBusMessage DBusMessage;
typedef struct DBusPendingCall DBusPendingCall;
typedef unsigned int dbus_bool_t;

enum { methodCallType = 1 };

static atomic_bool frozen;

static void say(const char* text)
{
    ssize_t written = write(STDERR_FILENO, text, strlen(text));
    (void)written;
}

dbus_bool_t dbus_connection_send_with_reply(DBusConnection* connection, DBusMessage* message, DBusPendingCall** pending,
                                            int timeout)
{
    dbus_bool_t (*next)(DBusConnection*, DBusMessage*, DBusPendingCall**, int) =
        (dbus_bool_t(*)(DBusConnection*, DBusMessage*, DBusPendingCall**, int))dlsym(RTLD_NEXT,
                                                                                     "dbus_connection_send_with_reply");
    int (*typeOf)(DBusMessage*) = (int (*)(DBusMessage*))dlsym(RTLD_DEFAULT, "dbus_message_get_type");
    const char* (*memberOf)(DBusMessage*) =
        (const char* (*)(DBusMessage*))dlsym(RTLD_DEFAULT, "dbus_message_get_member");
    const char* member = getenv("VANTORY_FREEZE_BUS_AT");
    const char* daemon = getenv("VANTORY_FREEZE_BUS_PID");
    const int chosen = member && daemon && typeOf && memberOf && typeOf(message) == methodCallType && memberOf(message)
                       && strcmp(memberOf(message), member) == 0 && !atomic_exchange(&frozen, true);
    if (chosen)
        kill((pid_t)atoi(daemon), SIGSTOP);
    const dbus_bool_t sent = next ? next(connection, message, pending, timeout) : 0;
    if (chosen) {
        char line[160];
        snprintf(line, sizeof line, "freeze-bus-at-call probe: the bus held still, %s written to it\n", member);
        say(line);
    }
    return sent;
}
