#pragma once

#include "LauncherCore/Repository/MeetingCopyStore.h"

#include <QList>
#include <QString>

namespace vantory::MeetingDeduplication {

// A meeting that the grouping by UID hands on to the grouping by title, times and link, with the
// calendars it already stands for (empty for a single copy: then just its own calendar).
struct MeetingPoolEntry {
    Index meeting = 0;
    QList<QString> calendars;
};

using MeetingPool = QList<MeetingPoolEntry>;

} // namespace vantory::MeetingDeduplication
