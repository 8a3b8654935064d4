// Preloaded (LD_PRELOAD) into PlatformEdsTests by the test of a calendar factory that freezes
// between the open of a calendar and the start of its change watch, so that the watch is the call
// the frozen factory holds, every time.
//
// VANTORY_FREEZE_AT_VIEW_PIDS="<pid> <pid> ..." holds those processes still (SIGSTOP) just before
// the process next asks a calendar for a view (the watch), once; then it asks. Once they are held it
// says so on standard error.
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

// libecal's and GLib's own types, opaque here: the process has the libraries, the helper only passes
// them on.
typedef int gboolean;
typedef char gchar;

static atomic_bool frozen;

// Found by the test, which fails by name without it.
int vantory_freeze_at_view_request_loaded = 1;

gboolean e_cal_client_get_view_sync(void* client, const gchar* query, void** view, void* cancellable, void** error)
{
    gboolean (*next)(void*, const gchar*, void**, void*, void**) =
        (gboolean(*)(void*, const gchar*, void**, void*, void**))dlsym(RTLD_NEXT, "e_cal_client_get_view_sync");
    const char* pids = getenv("VANTORY_FREEZE_AT_VIEW_PIDS");
    if (pids && *pids && !atomic_exchange(&frozen, true)) {
        char* end = NULL;
        for (const char* at = pids; *at; at = end) {
            const long pid = strtol(at, &end, 10);
            if (end == at)
                break;
            if (pid > 0)
                kill((pid_t)pid, SIGSTOP);
        }
        static const char line[] = "freeze-at-view-request: the calendar factory held still before a view\n";
        ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
        (void)written;
    }
    return next ? next(client, query, view, cancellable, error) : 0;
}
