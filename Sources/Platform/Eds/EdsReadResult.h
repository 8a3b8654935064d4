#pragma once

#include "LauncherCore/Calendars/SystemCalendarEvent.h"

#include <QList>

namespace vantory {

// What one read of the store's calendars gave: the contents of each calendar that answered in time,
// and of each other one the contents it last gave, if it ever gave any. A calendar that did not
// answer (its backend hung, its open still under way, a failure) says nothing about its meetings:
// they stand as last read.
struct EdsReadResult {
    QList<SystemCalendarContents> read;
    QList<SystemCalendarContents> lastGiven;
};

} // namespace vantory
