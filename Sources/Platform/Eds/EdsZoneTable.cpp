#include "Platform/Eds/EdsZoneTable.h"

#include <libical/ical.h>

#include <dlfcn.h>

#include <mutex>

namespace vantory {

namespace {

// Recursive: libical looks a TZID up through its location, which comes back here. Never destroyed,
// since a library's thread may still look a zone up while the process exits. libical's own locks are
// never held while it calls these, so taking this one first cannot turn their order around.
std::recursive_mutex& tableLock()
{
    static auto* const lock = new std::recursive_mutex;
    return *lock;
}

// libical's own function of that name: the next definition after this executable's.
template <typename Function> Function* libicalOwn(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

void EdsZoneTable::build()
{
    static std::once_flag built;
    std::call_once(built, [] { icaltimezone_get_builtin_timezones(); });
}

} // namespace vantory

using vantory::libicalOwn;
using vantory::tableLock;

// Each stands in for libical's function of the same name, for every caller in the process (exported
// to the libraries by the Platform library's link options).
extern "C" {

__attribute__((visibility("default"))) icaltimezone* icaltimezone_get_builtin_timezone(const char* location)
{
    static auto* const own =
        libicalOwn<decltype(icaltimezone_get_builtin_timezone)>("icaltimezone_get_builtin_timezone");
    const std::lock_guard lock(tableLock());
    return own ? own(location) : nullptr;
}

__attribute__((visibility("default"))) icaltimezone* icaltimezone_get_builtin_timezone_from_tzid(const char* tzid)
{
    static auto* const own = libicalOwn<decltype(icaltimezone_get_builtin_timezone_from_tzid)>(
        "icaltimezone_get_builtin_timezone_from_tzid");
    const std::lock_guard lock(tableLock());
    return own ? own(tzid) : nullptr;
}

__attribute__((visibility("default"))) icaltimezone* icaltimezone_get_builtin_timezone_from_offset(int offset,
                                                                                                    const char* tzname)
{
    static auto* const own = libicalOwn<decltype(icaltimezone_get_builtin_timezone_from_offset)>(
        "icaltimezone_get_builtin_timezone_from_offset");
    const std::lock_guard lock(tableLock());
    return own ? own(offset, tzname) : nullptr;
}

// Builds the table under the lock; a caller that walks the table it returns does so outside it (none
// of ours does).
__attribute__((visibility("default"))) icalarray* icaltimezone_get_builtin_timezones(void)
{
    static auto* const own =
        libicalOwn<decltype(icaltimezone_get_builtin_timezones)>("icaltimezone_get_builtin_timezones");
    const std::lock_guard lock(tableLock());
    return own ? own() : nullptr;
}

__attribute__((visibility("default"))) void icaltimezone_free_builtin_timezones(void)
{
    static auto* const own =
        libicalOwn<decltype(icaltimezone_free_builtin_timezones)>("icaltimezone_free_builtin_timezones");
    const std::lock_guard lock(tableLock());
    if (own)
        own();
}

__attribute__((visibility("default"))) void icaltimezone_release_zone_tab(void)
{
    static auto* const own = libicalOwn<decltype(icaltimezone_release_zone_tab)>("icaltimezone_release_zone_tab");
    const std::lock_guard lock(tableLock());
    if (own)
        own();
}

} // extern "C"
