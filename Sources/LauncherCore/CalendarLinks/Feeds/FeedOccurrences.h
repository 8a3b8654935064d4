#pragma once

#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrence.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantory {

// A link's ready occurrences in a window, with the calendar name the feed declares.
struct FeedOccurrences {
    std::optional<QString> calendarName;
    QList<ICSOccurrence> occurrences;
};

} // namespace vantory
