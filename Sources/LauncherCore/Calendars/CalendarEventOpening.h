#pragma once

#include "LauncherCore/Meetings/Meeting.h"

namespace vantory {

// Shows a meeting's event in the desktop's calendar application. Only meetings of the system
// calendar store have an event there; calendar-link meetings never do.
class CalendarEventOpening {
public:
    virtual ~CalendarEventOpening() = default;

    // Whether `open` can show this meeting's event: it comes from the system calendar store and a
    // calendar application that can show one event is installed.
    virtual bool canOpen(const Meeting& meeting) const = 0;
    // Starts the calendar application on the event; nothing is reported back.
    virtual void open(const Meeting& meeting) = 0;
};

} // namespace vantory
