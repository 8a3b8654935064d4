#pragma once

namespace vantory {

// libical's table of built-in zones, process state that libical grows without a lock whenever a
// zone that zone.tab does not list is looked up (`Etc/UTC`, `US/Eastern`): the append may move the
// table while another thread reads it. The calendars are read side by side, and libecal and libical
// look zones up inside those reads (an event's TZID while libecal expands it, the times and exceptions
// libical reads), some of them in calls that may wait on D-Bus. So the guard is around the table, not
// around the reads: this executable defines libical's functions that read or grow the table
// (EdsZoneTable.cpp), which every library's call reaches through its PLT, and each takes one lock of
// ours before it goes on to libical's own. A calendar that does not answer holds up no other.
class EdsZoneTable {
public:
    // Builds the table unless it is built, before the calendars are read side by side: libical
    // publishes the table before it fills it, and its UTC zone (which libical asks for while it holds
    // its own lock, so it is not ours to guard) may build it too.
    static void build();
};

} // namespace vantory
