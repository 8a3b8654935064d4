#pragma once

#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantory {

// A link's cached body read into events, not slimmed.
struct FeedEvents {
    std::optional<QString> calendarName;
    QList<ICSEvent> events;
};

} // namespace vantory
