#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSComponent.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"

#include <QByteArray>

namespace vantory::test {

// One STANDARD or DAYLIGHT observance; an empty rule leaves RRULE out.
inline QByteArray observance(const char* kind, const char* dtstart, const char* rrule, const char* from, const char* to)
{
    QByteArray text = QByteArray("BEGIN:") + kind + "\nDTSTART:" + dtstart + "\n";
    if (*rrule)
        text += QByteArray("RRULE:") + rrule + "\n";
    return text + "TZOFFSETFROM:" + from + "\nTZOFFSETTO:" + to + "\nEND:" + kind + "\n";
}

inline QByteArray vtimezone(const QByteArray& tzid, const QByteArray& observances)
{
    return "BEGIN:VTIMEZONE\nTZID:" + tzid + "\n" + observances + "END:VTIMEZONE\n";
}

// The rules of central Europe since 1996: +01:00 from the last Sunday of October at 03:00,
// +02:00 from the last Sunday of March at 02:00.
inline QByteArray euRules()
{
    return observance("STANDARD", "19701025T030000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "+0200", "+0100")
           + observance("DAYLIGHT", "19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "+0100", "+0200");
}

// United States Eastern time since 2007: the second Sunday of March to the first of November.
inline QByteArray usEasternRules(const char* since = "2007")
{
    return observance("STANDARD", QByteArray(since).append("1104T020000").constData(),
                      "FREQ=YEARLY;BYMONTH=11;BYDAY=1SU", "-0400", "-0500")
           + observance("DAYLIGHT", QByteArray(since).append("0311T020000").constData(),
                        "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", "-0500", "-0400");
}

inline QByteArray event(const QByteArray& dtstartLine)
{
    return "BEGIN:VEVENT\nUID:u\n" + dtstartLine + "\nEND:VEVENT\n";
}

inline ICSComponent calendar(const QByteArray& body)
{
    return ICSParser::parse("BEGIN:VCALENDAR\nVERSION:2.0\n" + body + "END:VCALENDAR\n").value();
}

} // namespace vantory::test
