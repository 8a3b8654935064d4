#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vantory::SystemCalendarEventID {

// The event identifier of a system-calendar event: the calendar's identifier, "/", and the event's
// UID escaped so that the identifier never ends in "-" (an occurrence identifier appends "-" and
// the start, and is read back at the last "-"). The UID is escaped as calendar-link UIDs are
// (CalendarEventRules::idSafeUID): "%", "#" and "@" as "%25", "%23", "%40", a final "-" as "%2D".
QString make(const QString& calendarIdentifier, const QString& uid);

struct Parts {
    QString calendarIdentifier;
    QString uid;
    friend bool operator==(const Parts&, const Parts&) = default;
};
// The calendar identifier and UID back from an event identifier; nothing when it is not one.
std::optional<Parts> parse(QStringView eventIdentifier);

} // namespace vantory::SystemCalendarEventID
