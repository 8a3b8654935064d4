#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace vantory {

// The property names an event is read from, so a reader can find an event's properties by a
// small number instead of comparing texts; every other name is `other`.
enum class ICSPropertyName : std::uint8_t {
    other,
    uid,
    recurrenceID,
    status,
    dtstart,
    dtend,
    duration,
    summary,
    rrule,
    rdate,
    exdate,
    transp,
    location,
    description,
    url,
    googleConference,
    teamsMeetingURL,
    onlineMeetingURL,
    organizer,
    attendee,
};

namespace ICSPropertyNames {

inline constexpr int count = int(ICSPropertyName::attendee) + 1;

// The name as written in a feed, upper-case ("RECURRENCE-ID"); empty for `other`.
QStringView text(ICSPropertyName name);
// The same as a string that refers to the name's static text.
QString string(ICSPropertyName name);
// The name of a trimmed property name as a feed writes it, compared after upper-casing.
ICSPropertyName of(QByteArrayView name);
ICSPropertyName of(QStringView upperName);

} // namespace ICSPropertyNames

} // namespace vantory
