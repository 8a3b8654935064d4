#pragma once

#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceRef.h"
#include "LauncherCore/CalendarLinks/Feeds/ZoneKey.h"
#include "LauncherCore/CalendarLinks/Mapping/ICSEventDigest.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "SharedCore/DateInterval.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vantory::FeedWork {

// A link's expanded feed, which occurrence queries are answered from.
struct Ready {
    // What the record was expanded for.
    qint64 version = 0;
    DateInterval horizon;
    ZoneKey zone;
    int year = 0;
    std::optional<QString> calendarName;
    // Slimmed events with occurrences in the horizon, start-sorted references into them, and one
    // digest per event.
    QList<ICSEvent> events;
    QList<ICSOccurrenceRef> occurrences;
    QList<std::shared_ptr<const ICSEventDigest>> digests;
    // Seconds, at least 0.
    double longest = 0;
    // The link's owner when the work that made the record started.
    std::optional<QString> owner;
    // Attendee lists were cut, so another owner needs another expansion.
    bool peopleCapped = false;
};

} // namespace vantory::FeedWork
