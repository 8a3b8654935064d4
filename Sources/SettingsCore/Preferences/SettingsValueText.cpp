/*
 * Turns the numbers behind settings controls into English label text. All functions but
 * enabledCalendars() pass a number through the local count(), which picks singular or plural, and
 * put fixed words around it. Zero gets its own wording where a bare count would read oddly.
 * Nothing here keeps state or checks ranges.
 */
#include "SettingsCore/Preferences/SettingsValueText.h"

namespace vantory::SettingsValueText {

namespace {

// The plural is formed by adding "s", so a unit has to be passed in the singular and have a
// regular plural.
QString count(qint64 n, QLatin1StringView unit)
{
    if (n == 1)
        return QStringLiteral("1 ") + unit;
    return QString::number(n) + QLatin1Char(' ') + unit + QLatin1Char('s');
}

} // namespace

QString daysAhead(qint64 days)
{
    return days == 0 ? QStringLiteral("Today only") : count(days, QLatin1StringView("day"));
}

QString daysBack(qint64 days)
{
    return days == 0 ? QStringLiteral("None") : count(days, QLatin1StringView("day"));
}

QString characters(qint64 length)
{
    return count(length, QLatin1StringView("character"));
}

QString minutes(qint64 minutes)
{
    return count(minutes, QLatin1StringView("minute"));
}

QString leadTime(qint64 minutes)
{
    // The parameter hides the function of the same name, so the call needs the namespace in front.
    return minutes == 0 ? QStringLiteral("At start") : SettingsValueText::minutes(minutes) + QStringLiteral(" before");
}

QString minutesAfterStart(qint64 minutes)
{
    return SettingsValueText::minutes(minutes) + QStringLiteral(" after start");
}

QString stackAfter(qint64 seconds)
{
    if (seconds < 1)
        return QStringLiteral("Never");
    // 120 leaves no remainder and reads "After 2 minutes"; 90 leaves 30 and stays in seconds.
    // Values below 1 must be gone by now, since 0 % 60 is 0 too and would read "After 0 minutes".
    if (seconds % 60 == 0)
        return QStringLiteral("After ") + count(seconds / 60, QLatin1StringView("minute"));
    return QStringLiteral("After ") + count(seconds, QLatin1StringView("second"));
}

QString minimumAttendees(qint64 attendees)
{
    return attendees == 0 ? QStringLiteral("Any number") : count(attendees, QLatin1StringView("attendee"));
}

QString hiddenMeetings(qint64 meetings)
{
    return count(meetings, QLatin1StringView("meeting")) + QStringLiteral(" hidden from the list");
}

QString hiddenMeetingsDisclosure(qint64 meetings, qint64 patterns)
{
    const QString title = QStringLiteral("Hidden meetings");
    if (meetings <= 0 && patterns <= 0)
        return title;
    if (meetings <= 0)
        return title + QStringLiteral(" (") + count(patterns, QLatin1StringView("pattern")) + QLatin1Char(')');
    // Meetings alone show a bare number: 3 meetings and no patterns give "Hidden meetings (3)".
    if (patterns <= 0)
        return title + QStringLiteral(" (") + QString::number(meetings) + QLatin1Char(')');
    return title + QStringLiteral(" (") + count(meetings, QLatin1StringView("meeting")) + QStringLiteral(", ")
           + count(patterns, QLatin1StringView("pattern")) + QLatin1Char(')');
}

QString enabledCalendars(qint64 enabled, qint64 total)
{
    return QString::number(enabled) + QStringLiteral(" of ") + QString::number(total);
}

} // namespace vantory::SettingsValueText
