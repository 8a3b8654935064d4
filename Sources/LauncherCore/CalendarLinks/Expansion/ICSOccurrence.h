#pragma once

#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "SharedCore/Instant.h"

#include <memory>
#include <optional>

namespace vantory {

class ICSEventDigest;

// One occurrence of a feed event, with the event record it shows: the master for a plain
// instance, the override for an overridden or moved one.
struct ICSOccurrence {
    ICSEvent event;
    Instant start;
    Instant end;
    // The RECURRENCE-ID of an override or the generated start of a recurring instance; nothing
    // for an event that does not recur.
    std::optional<Instant> originalStart;
    // The event's DTSTART is a whole day.
    bool isAllDay = false;
    // The event's meeting fields, worked out ahead and shared by all its occurrences; expansion
    // leaves it empty and the feed's preparation fills it.
    std::shared_ptr<const ICSEventDigest> digest;

    // The digest is compared by identity.
    friend bool operator==(const ICSOccurrence&, const ICSOccurrence&) = default;
};

} // namespace vantory
