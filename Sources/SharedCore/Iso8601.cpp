/*
 * Converts between Instant and one fixed 20-character UTC text. Writing goes through QDateTime
 * after flooring to seconds; reading checks the separators, then the digit fields, then the
 * calendar, and only then does the arithmetic. Any failed check gives nullopt.
 */
#include "SharedCore/Iso8601.h"

#include "SharedCore/AsciiDigits.h"

#include <QDate>
#include <QTime>

namespace vantory::Iso8601 {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // Division truncates toward zero, so a negative inexact quotient is one too high: -500 / 1000
    // gives 0 and becomes -1, written as 23:59:59 on the day before the epoch.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

QString format(Instant instant)
{
    const qint64 seconds = floorDiv(instant.msecsSinceEpoch(), 1000);
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    const QDate date = utc.date();
    const QTime time = utc.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", date.year(), date.month(), date.day(), time.hour(),
                             time.minute(), time.second());
}

std::optional<Instant> parse(QStringView text)
{
    // YYYY-MM-DDTHH:MM:SSZ is exactly 20 units.
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':' || text[19] != u'Z')
        return std::nullopt;
    const auto year = AsciiDigits::field(text, 0, 4);
    const auto month = AsciiDigits::field(text, 5, 2);
    const auto day = AsciiDigits::field(text, 8, 2);
    const auto hour = AsciiDigits::field(text, 11, 2);
    const auto minute = AsciiDigits::field(text, 14, 2);
    const auto second = AsciiDigits::field(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // A leap second written as 60 is refused too.
    if (*year < 1 || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    // Month and day are checked together here, so 30 February is refused.
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    // Whole days since the epoch: 1970-01-02 gives 1, hence 86400 seconds.
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    const qint64 seconds = days * 86400 + *hour * 3600 + *minute * 60 + *second;
    return Instant::fromSecsSinceEpoch(seconds);
}

} // namespace vantory::Iso8601
