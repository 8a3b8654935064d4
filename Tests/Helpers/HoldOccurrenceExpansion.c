// Preloaded (LD_PRELOAD) into PlatformEdsTests by the tests of a read cut off while a calendar's
// occurrences are gathered. While the hold is on, each expansion of an event into its occurrences
// waits before it starts until its read is cut off (its cancellable is cancelled, by the read's
// deadline or the stop), so that the cut comes in the midst of the gathering, every time. No
// expansion waits longer than a minute: a test that fails leaves nothing hanging.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <time.h>

typedef void (*Expansion)(void*, void*, long, long, void*, void*, void*);
typedef int (*IsCancelled)(void*);

static atomic_int holding;
static atomic_int held;

// Found by the tests, which fail by name without them.
void vantory_expansion_hold(int on)
{
    atomic_store(&holding, on != 0);
}

// How many expansions have waited so far.
int vantory_expansion_held_count(void)
{
    return atomic_load(&held);
}

void e_cal_client_generate_instances_for_object_sync(void* client, void* component, long start, long end,
                                                     void* cancellable, void* visit, void* visitData)
{
    const Expansion next = (Expansion)dlsym(RTLD_NEXT, "e_cal_client_generate_instances_for_object_sync");
    const IsCancelled isCancelled = (IsCancelled)dlsym(RTLD_DEFAULT, "g_cancellable_is_cancelled");
    if (atomic_load(&holding) && cancellable && isCancelled) {
        atomic_fetch_add(&held, 1);
        const struct timespec pause = {0, 5 * 1000 * 1000};
        for (int waited = 0; waited < 12000 && !isCancelled(cancellable); ++waited)
            nanosleep(&pause, NULL);
    }
    if (next)
        next(client, component, start, end, cancellable, visit, visitData);
}
