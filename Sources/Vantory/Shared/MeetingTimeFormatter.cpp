#include "Vantory/Shared/MeetingTimeFormatter.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace vantory::MeetingTimeFormatter {

namespace {

// A date format set up for one zone, kept until a caller asks for another; the panel formats
// many times per redraw, nearly always for the same zone and flag.
struct Formatter {
    std::optional<QTimeZone> zone;
    std::optional<bool> use24HourClock;
    QLocale locale;
    QString pattern;

    QString format(Instant instant) const
    {
        return locale.toString(instant.toDateTime(zone.value_or(QTimeZone::systemTimeZone())), pattern);
    }
};

Formatter& timeFormatter()
{
    static Formatter formatter;
    return formatter;
}

// The day formatters' patterns never change; only their zone does.
Formatter& dayFormatter(Formatter& formatter, const QTimeZone& zone, const QString& pattern)
{
    if (formatter.zone != zone) {
        formatter.locale = QLocale();
        formatter.pattern = pattern;
        formatter.zone = zone;
    }
    return formatter;
}

// The locale's short clock time without seconds: the C locale's (LANG=C or C.UTF-8, common on
// minimal systems) is "HH:mm:ss", and a meeting's time never needs them.
QString shortTimePattern(const QLocale& locale)
{
    static const QRegularExpression seconds(QStringLiteral("[:.]?ss?"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

} // namespace

void configure(const QTimeZone& zone, bool use24HourClock)
{
    Formatter& formatter = timeFormatter();
    if (formatter.zone == zone && formatter.use24HourClock == use24HourClock)
        return;
    formatter.locale = QLocale();
    formatter.pattern = use24HourClock ? QStringLiteral("HH:mm") : shortTimePattern(formatter.locale);
    formatter.zone = zone;
    formatter.use24HourClock = use24HourClock;
}

QString format(Instant instant)
{
    return timeFormatter().format(instant);
}

QString time(Instant instant, const QTimeZone& zone, bool use24HourClock)
{
    configure(zone, use24HourClock);
    return format(instant);
}

QString sectionTitle(Instant date, const QTimeZone& zone)
{
    static Formatter formatter;
    return dayFormatter(formatter, zone, QStringLiteral("dddd, MMMM d")).format(date);
}

std::optional<QString> relativeDay(Instant date, Instant now, const QTimeZone& zone)
{
    // Calendar days, so a change of daylight-saving time in between does not matter.
    switch (now.toDateTime(zone).date().daysTo(date.toDateTime(zone).date())) {
    case -1:
        return QStringLiteral("Yesterday");
    case 0:
        return QStringLiteral("Today");
    case 1:
        return QStringLiteral("Tomorrow");
    default:
        return std::nullopt;
    }
}

QString dayLabel(Instant date, Instant now, const QTimeZone& zone)
{
    if (std::optional<QString> word = relativeDay(date, now, zone))
        return *std::move(word);
    static Formatter formatter;
    return dayFormatter(formatter, zone, QStringLiteral("ddd, MMM d")).format(date);
}

} // namespace vantory::MeetingTimeFormatter
