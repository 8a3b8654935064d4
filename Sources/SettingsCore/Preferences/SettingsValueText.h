#pragma once

#include <QString>
#include <QtGlobal>

namespace vantory::SettingsValueText {

// The unit-aware labels of the preferences' steppers and pickers. A count reads "1 minute" for
// exactly 1 and "<n> minutes" for every other number, 0 and negatives included.

// 0: "Today only"; else "7 days".
QString daysAhead(qint64 days);
// 0: "None"; else "1 day".
QString daysBack(qint64 days);
QString characters(qint64 length);
QString minutes(qint64 minutes);
// 0: "At start"; else "5 minutes before".
QString leadTime(qint64 minutes);
// "3 minutes after start".
QString minutesAfterStart(qint64 minutes);
// Below 1: "Never"; whole minutes: "After 2 minutes"; else "After 90 seconds".
QString stackAfter(qint64 seconds);
// 0: "Any number"; else "2 attendees".
QString minimumAttendees(qint64 attendees);
// "3 meetings hidden from the list".
QString hiddenMeetings(qint64 meetings);
// The title of the hidden-meetings section: "Hidden meetings (1 meeting, 2 patterns)", with the
// parts that are above 0.
QString hiddenMeetingsDisclosure(qint64 meetings, qint64 patterns);
// "2 of 5".
QString enabledCalendars(qint64 enabled, qint64 total);

} // namespace vantory::SettingsValueText
