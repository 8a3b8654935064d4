#pragma once

namespace vantory {

// A change of the system that can alter what the status item shows.
enum class SystemChange {
    // Calendars or their events changed in the system calendar store.
    calendarStoreChanged,
    timeZoneChanged,
    // The wall clock was set (by hand, by time synchronisation, or on resume).
    clockChanged,
    // Local midnight passed.
    dayChanged,
    // The computer woke from sleep.
    didWake,
};

} // namespace vantory
