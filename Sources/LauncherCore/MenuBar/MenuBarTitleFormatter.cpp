/*
 * Composes the text beside the menu-bar icon from an optional title part and an optional time
 * part. title first checks that the meeting starts today, then collects what titlePart and
 * timePart return for the chosen styles. Those two rely on shortTitle, timeUntil and clockTime,
 * which can also be called on their own. A part that is nothing is left out, so no stray separator
 * appears.
 */
#include "LauncherCore/MenuBar/MenuBarTitleFormatter.h"

#include "LauncherCore/Meetings/MeetingCountdown.h"
#include "SharedCore/Graphemes.h"
#include "SharedCore/WhiteSpace.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace vantory::MenuBarTitleFormatter {

namespace {

const QString genericTitle = QStringLiteral("Meeting");

std::optional<QString> titlePart(const Meeting& meeting, const MenuBarTitleOptions& options)
{
    switch (options.titleStyle) {
    case MenuBarTitleStyle::eventTitle:
        // Redaction replaces the title before any shortening, so no piece of the real one gets
        // through.
        return options.redactsTitle ? genericTitle : shortTitle(meeting.title(), options.titleMaxLength);
    case MenuBarTitleStyle::generic:
        return genericTitle;
    case MenuBarTitleStyle::hidden:
        return std::nullopt;
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

std::optional<QString> timePart(const Meeting& meeting, const MenuBarTitleOptions& options, Instant now,
                                const QTimeZone& zone)
{
    switch (options.timeStyle) {
    case MenuBarTimeStyle::countdown:
        return timeUntil(meeting.startDate(), now);
    case MenuBarTimeStyle::startTime:
        // Mirrors the countdown style: once the start is reached, the clock time gives way to
        // "now".
        if (meeting.startDate() <= now)
            return QStringLiteral("now");
        return clockTime(meeting.startDate(), options.use24HourClock, zone);
    case MenuBarTimeStyle::hidden:
        return std::nullopt;
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

} // namespace

std::optional<QString> title(const std::optional<Meeting>& meeting, const MenuBarTitleOptions& options, Instant now,
                             const QTimeZone& zone)
{
    // Compares calendar days in the zone, not elapsed time. A meeting that began at 23:50 loses
    // its title at midnight even if it is still running.
    if (!meeting || meeting->startDate().toDateTime(zone).date() != now.toDateTime(zone).date())
        return std::nullopt;
    QStringList parts;
    if (std::optional<QString> part = titlePart(*meeting, options))
        parts.append(std::move(*part));
    if (std::optional<QString> part = timePart(*meeting, options, now, zone))
        parts.append(std::move(*part));
    if (parts.isEmpty())
        return std::nullopt;
    return QLatin1Char(' ') + parts.join(QLatin1Char(' '));
}

QString shortTitle(QStringView title, qint64 maxLength)
{
    const QString trimmed = WhiteSpace::trimmedWhitespaceAndNewlines(title);
    // The floor of 4 leaves at least one character in front of the three dots. With a limit of 10,
    // "Quarterly planning" becomes "Quarter...", which is 7 characters plus 3.
    const qint64 limit = std::max<qint64>(maxLength, 4);
    // Counting and cutting both go by grapheme, so an emoji made of several code points is not
    // split.
    if (Graphemes::count(trimmed) <= limit)
        return trimmed;
    return Graphemes::prefix(trimmed, limit - 3) + QStringLiteral("...");
}

QString timeUntil(Instant start, Instant now)
{
    const qint64 minutes = MeetingCountdown::minutesUntilStart(start, now);
    if (minutes == 0)
        return QStringLiteral("now");
    // Integer division drops the remainder: 60 and 119 minutes both give "1h", and 120 gives "2h".
    if (minutes > 59)
        return QString::number(minutes / 60) + QLatin1Char('h');
    return QString::number(minutes) + QLatin1Char('m');
}

// In Qt's format, h runs from 1 to 12 only because AP is present. Midnight reads "12:00 AM" here
// and "00:00" with the 24-hour clock.
QString clockTime(Instant instant, bool use24HourClock, const QTimeZone& zone)
{
    // The C locale writes ASCII digits and the English AM/PM markers on every system.
    return QLocale::c().toString(instant.toDateTime(zone),
                                 use24HourClock ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP"));
}

} // namespace vantory::MenuBarTitleFormatter
