#pragma once

#include "SharedCore/Instant.h"

#include <QtGlobal>

#include <optional>

namespace vantory {

// One occurrence as expansion emits it: times and the position of the event it shows, so that
// thousands of occurrences never copy event records.
struct ICSOccurrenceRef {
    Instant start;
    Instant end;
    // Where the instance stands in its series: the RECURRENCE-ID of an override or the generated
    // start of a recurring instance; nothing for an event that does not recur.
    std::optional<Instant> originalStart;
    // Position in the list of events that was expanded (at most 50,000 events are read).
    qint32 event = 0;
    bool isAllDay = false;

    friend bool operator==(const ICSOccurrenceRef&, const ICSOccurrenceRef&) = default;
};

} // namespace vantory
