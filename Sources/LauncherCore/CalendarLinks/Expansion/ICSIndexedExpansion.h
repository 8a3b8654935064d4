#pragma once

#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceRef.h"

#include <QList>

namespace vantory {

// The occurrences of a feed as references into the expanded event list, in start order (see
// ICSOccurrenceExpander::expandIndexed), and whether the expansion ran to its end.
struct ICSIndexedExpansion {
    QList<ICSOccurrenceRef> occurrences;
    bool isComplete = true;

    friend bool operator==(const ICSIndexedExpansion&, const ICSIndexedExpansion&) = default;
};

} // namespace vantory
