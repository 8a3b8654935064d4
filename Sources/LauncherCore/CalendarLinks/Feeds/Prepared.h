#pragma once

#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceRef.h"
#include "LauncherCore/CalendarLinks/Mapping/ICSEventDigest.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vantory::FeedWork {

// A parsed feed expanded over a horizon, ready to answer occurrence queries.
struct Prepared {
    std::optional<QString> calendarName;
    std::optional<QString> calendarColorHex;
    // The events with occurrences in the horizon, current and upcoming ones first, each slimmed to
    // what its digest does not already hold.
    QList<ICSEvent> events;
    // Sorted by start; each names its event by position in `events`.
    QList<ICSOccurrenceRef> occurrences;
    // One per event, same position.
    QList<std::shared_ptr<const ICSEventDigest>> digests;
    // The longest occurrence (end minus start) in seconds, at least 0.
    double longest = 0;
    // Every occurrence in the horizon was produced and every event was scanned.
    bool isComplete = true;
    // Attendee lists were cut (here or by the event reader), so the result depends on the owner.
    bool peopleCapped = false;
};

} // namespace vantory::FeedWork
