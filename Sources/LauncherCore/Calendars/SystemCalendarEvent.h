#pragma once

#include "SharedCore/Instant.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantory {

// An attendee or organizer of a system-calendar event, as the event writes it.
struct SystemCalendarAttendee {
    // The CN parameter.
    std::optional<QString> name;
    // The calendar address, usually "mailto:…", as written.
    std::optional<QString> address;
    // The ROLE and PARTSTAT parameters in upper case; nothing when absent.
    std::optional<QString> role;
    std::optional<QString> participationStatus;

    friend bool operator==(const SystemCalendarAttendee&, const SystemCalendarAttendee&) = default;
};

// One occurrence of an event of the system calendar store (recurrences already expanded), as plain
// values: what the mapping to a meeting needs, so that the mapping and its filters run without the
// store.
struct SystemCalendarEvent {
    // SystemCalendarEventID of the calendar and the event's UID.
    QString eventIdentifier;
    // The event's UID, the same in every calendar that holds a copy.
    std::optional<QString> uid;
    QString title;
    Instant start;
    Instant end;
    bool isAllDay = false;
    std::optional<QString> url;
    std::optional<QString> location;
    std::optional<QString> notes;
    // The STATUS value in upper case ("TENTATIVE", "CONFIRMED", "CANCELLED").
    std::optional<QString> status;
    // X-MICROSOFT-CDO-BUSYSTATUS, as written.
    std::optional<QString> busyStatus;
    std::optional<SystemCalendarAttendee> organizer;
    QList<SystemCalendarAttendee> attendees;
    // RECURRENCE-ID: the original start of an occurrence of a recurring event (also of a moved one).
    std::optional<Instant> occurrenceDate;

    friend bool operator==(const SystemCalendarEvent&, const SystemCalendarEvent&) = default;
};

// The events read from one calendar, with the user's own address in that calendar (to mark the
// attendee who is the user).
struct SystemCalendarContents {
    QString calendarIdentifier;
    std::optional<QString> ownEmailAddress;
    QList<SystemCalendarEvent> events;

    friend bool operator==(const SystemCalendarContents&, const SystemCalendarContents&) = default;
};

} // namespace vantory
