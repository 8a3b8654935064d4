#pragma once

#include "SharedCore/EnumText.h"

#include <QString>

#include <array>

namespace vantory {

// Permission to read the user's system calendars.
enum class CalendarAccess {
    notDetermined,
    requesting, // set only while a request is in flight, never produced from a system status
    granted,
    writeOnly,
    denied,
    restricted,
};

template <> struct EnumCases<CalendarAccess> {
    static constexpr std::array values{
        CalendarAccess::notDetermined, CalendarAccess::requesting, CalendarAccess::granted,
        CalendarAccess::writeOnly,     CalendarAccess::denied,     CalendarAccess::restricted,
    };
};

// The raw status a calendar store reports, in the numbering every calendar environment shares.
namespace CalendarAuthorizationStatus {
inline constexpr int notDetermined = 0;
inline constexpr int restricted = 1;
inline constexpr int denied = 2;
inline constexpr int fullAccess = 3;
inline constexpr int writeOnly = 4;
} // namespace CalendarAuthorizationStatus

// A raw status the table does not know reads as denied.
CalendarAccess calendarAccess(int status);

// The case name, for logs.
QString rawValue(CalendarAccess access);

// What `restricted` means on this desktop, the calendar service being missing or silent, in the
// one text every place that explains the state shows.
QString restrictedAccessExplanation();

inline bool canReadEvents(CalendarAccess access)
{
    return access == CalendarAccess::granted;
}
// A write-only grant can still be raised to full access by asking again.
inline bool canRequest(CalendarAccess access)
{
    return access == CalendarAccess::notDetermined || access == CalendarAccess::writeOnly;
}

} // namespace vantory
