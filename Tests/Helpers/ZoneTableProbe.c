// Preloaded (LD_PRELOAD) into PlatformEdsTests by the test of libical's table of built-in zones: it
// stands before libical's functions that look a zone up in that table or grow it, counts the threads
// inside them and records an overlap whenever a thread enters while another is inside. It keeps each
// thread inside for a few milliseconds (VANTORY_ZONE_TABLE_PROBE_WINDOW_MS, 3 by default), so that
// lookups that are not kept apart overlap nearly always. Where the process defines these functions
// itself, its own come first and reach these through RTLD_NEXT.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <time.h>

// libical's own types, opaque here: the process has the library, the probe only passes them on.
typedef struct icaltimezone_impl icaltimezone;
typedef struct icalarray_impl icalarray;

static atomic_int inside;
static atomic_long calls;
static atomic_long overlaps;
// A thread's calls inside its outermost one (libical looks a TZID up through a location) are that one's.
static _Thread_local int depth;

// Found by the test, which fails by name without them: the outermost calls seen, and how many of
// them began while another thread was inside.
long vantory_zone_table_probe_calls(void)
{
    return atomic_load(&calls);
}

long vantory_zone_table_probe_overlaps(void)
{
    return atomic_load(&overlaps);
}

static long windowMilliseconds(void)
{
    static atomic_long window = -1;
    long found = atomic_load(&window);
    if (found < 0) {
        const char* given = getenv("VANTORY_ZONE_TABLE_PROBE_WINDOW_MS");
        found = given && *given ? strtol(given, NULL, 10) : 3;
        if (found < 0)
            found = 0;
        atomic_store(&window, found);
    }
    return found;
}

static void enter(void)
{
    if (depth++ > 0)
        return;
    atomic_fetch_add(&calls, 1);
    if (atomic_fetch_add(&inside, 1) > 0)
        atomic_fetch_add(&overlaps, 1);
    const long window = windowMilliseconds();
    struct timespec pause = {window / 1000, (window % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

static void leave(void)
{
    if (--depth > 0)
        return;
    atomic_fetch_sub(&inside, 1);
}

static void* next(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

icaltimezone* icaltimezone_get_builtin_timezone(const char* location)
{
    static icaltimezone* (*_Atomic real)(const char*);
    if (!real)
        real = (icaltimezone * (*)(const char*)) next("icaltimezone_get_builtin_timezone");
    enter();
    icaltimezone* zone = real ? real(location) : NULL;
    leave();
    return zone;
}

icaltimezone* icaltimezone_get_builtin_timezone_from_tzid(const char* tzid)
{
    static icaltimezone* (*_Atomic real)(const char*);
    if (!real)
        real = (icaltimezone * (*)(const char*)) next("icaltimezone_get_builtin_timezone_from_tzid");
    enter();
    icaltimezone* zone = real ? real(tzid) : NULL;
    leave();
    return zone;
}

icaltimezone* icaltimezone_get_builtin_timezone_from_offset(int offset, const char* tzname)
{
    static icaltimezone* (*_Atomic real)(int, const char*);
    if (!real)
        real = (icaltimezone * (*)(int, const char*)) next("icaltimezone_get_builtin_timezone_from_offset");
    enter();
    icaltimezone* zone = real ? real(offset, tzname) : NULL;
    leave();
    return zone;
}

icalarray* icaltimezone_get_builtin_timezones(void)
{
    static icalarray* (*_Atomic real)(void);
    if (!real)
        real = (icalarray * (*)(void)) next("icaltimezone_get_builtin_timezones");
    enter();
    icalarray* table = real ? real() : NULL;
    leave();
    return table;
}
