#pragma once

#include "LauncherCore/Calendars/SystemCalendarEvent.h"
#include "SharedCore/Instant.h"

#include <QString>

#include <optional>

typedef struct _ECalClient ECalClient;
typedef struct _GCancellable GCancellable;
typedef struct _ICalTimezone ICalTimezone;

namespace vantory {

// Reads what an open calendar of the store holds in a window: its events, each expanded into its
// occurrences, as plain event records. The calling thread's own: it waits on the calendar's backend.
class EdsOccurrenceReader {
public:
    struct Result {
        // Every occurrence that overlaps the window; nothing when the read failed or was cut off.
        std::optional<SystemCalendarContents> contents;
        // Why there are none: the store's error, or that `cancellable` cut the read off before every
        // event was gathered (then what was gathered so far is only part of the calendar).
        QString failure;
        bool cutOff = false;
        // The backend answered that it no longer knows the calendar: it closed it.
        bool closed = false;
    };

    // The occurrences of calendar `uid` that overlap [start, end), with recurrences expanded by the
    // store, floating and all-day times in `localZone`.
    static Result read(ECalClient* client, const QString& uid, const std::optional<QString>& ownEmailAddress,
                       Instant start, Instant end, ICalTimezone* localZone, GCancellable* cancellable);
};

} // namespace vantory
