#pragma once

#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrence.h"

#include <QList>

namespace vantory {

// The occurrences of a feed within a window, in start order. Not complete when the time budget,
// the occurrence cap or a series' period cap cut the expansion short.
struct ICSExpansion {
    QList<ICSOccurrence> occurrences;
    bool isComplete = true;

    friend bool operator==(const ICSExpansion&, const ICSExpansion&) = default;
};

} // namespace vantory
