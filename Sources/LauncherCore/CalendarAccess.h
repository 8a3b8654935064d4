#pragma once

namespace vantory {

// Permission to read the user's system calendars.
enum class CalendarAccess {
    notDetermined,
    requesting, // set only while a request is in flight
    granted,
    writeOnly,
    denied,
    restricted,
};

inline bool canReadEvents(CalendarAccess access) { return access == CalendarAccess::granted; }
// A write-only grant can still be raised to full access by asking again.
inline bool canRequest(CalendarAccess access)
{
    return access == CalendarAccess::notDetermined || access == CalendarAccess::writeOnly;
}

} // namespace vantory
