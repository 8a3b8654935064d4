#pragma once

#include "LauncherCore/Calendars/SystemCalendarEvent.h"

#include <QHash>
#include <QString>

#include <optional>

typedef struct _ICalProperty ICalProperty;

typedef struct _ECalClient ECalClient;
typedef struct _GCancellable GCancellable;
typedef struct _ICalComponent ICalComponent;
typedef struct _ICalTime ICalTime;
typedef struct _ICalTimezone ICalTimezone;

namespace vantory {

// Turns one expanded occurrence of an EDS calendar into a plain event record. Zone names are
// resolved through the calendar (then libical's built-in zones); floating and all-day times are
// read in the local zone.
class EdsEventConverter {
public:
    EdsEventConverter(ECalClient* client, QString calendarUid, ICalTimezone* localZone, GCancellable* cancellable);

    // Nothing for a component without a UID or start.
    std::optional<SystemCalendarEvent> convert(ICalComponent* component, ICalTime* start, ICalTime* end);

    // A stored moved or changed occurrence: the occurrence of its series that it replaces (its
    // RECURRENCE-ID) and its own start and end. Nothing when one of them cannot be read.
    struct Moved {
        Instant original;
        Instant start;
        Instant end;
    };
    std::optional<Moved> moved(ICalComponent* component);

private:
    // The first property of that kind as an instant, its TZID resolved as above.
    std::optional<Instant> propertyInstant(ICalComponent* component, int kind, ICalTime* (*value)(ICalProperty*));
    ICalTimezone* zoneNamed(const char* tzid);
    std::optional<Instant> instant(ICalTime* time, ICalTimezone* zone) const;

    ECalClient* client_;
    QString calendarUid_;
    ICalTimezone* localZone_;
    GCancellable* cancellable_;
    QHash<QByteArray, ICalTimezone*> zones_;
};

} // namespace vantory
