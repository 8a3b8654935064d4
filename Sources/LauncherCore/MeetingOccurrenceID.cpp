/*
 * Splits an occurrence identifier at its last dash into an event part and a signed count of
 * seconds, and joins the two again. The start and the event part are both read through the same
 * parser, but a failed parse gives nothing for the start and the whole text for the event part.
 */
#include "LauncherCore/MeetingOccurrenceID.h"

#include <limits>

namespace vantory::MeetingOccurrenceID {

std::optional<Parsed> parse(QStringView identifier)
{
    const qsizetype dash = identifier.lastIndexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    const QStringView digits = identifier.sliced(dash + 1);
    if (digits.isEmpty())
        return std::nullopt;

    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 count = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        const int digit = u - u'0';
        // Tested before multiplying, so the next step cannot overflow. With count at
        // 922337203685477580, a digit 7 just fits the maximum and an 8 is refused.
        if (count > (max - digit) / 10)
            return std::nullopt;
        count = count * 10 + digit;
    }

    // "E1--3600" is E1 at -3600; a dash at the very front is part of the event identifier.
    if (dash >= 2 && identifier[dash - 1] == u'-')
        return Parsed{-count, dash - 1};
    return Parsed{count, dash};
}

std::optional<Instant> startDate(QStringView identifier)
{
    const auto parsed = parse(identifier);
    if (!parsed)
        return std::nullopt;
    // Counts past about 292 million years do not fit in milliseconds.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000 - Instant::referenceDateMSecs / 1000 - 1;
    // The check comes before the conversion, because the scaling to milliseconds could overflow on
    // a larger count of either sign.
    if (parsed->secondsSince2001 > limit || parsed->secondsSince2001 < -limit)
        return std::nullopt;
    return Instant::fromSecondsSince2001(parsed->secondsSince2001);
}

QString eventIdentifier(QStringView identifier)
{
    const auto parsed = parse(identifier);
    return (parsed ? identifier.first(parsed->eventIdentifierLength) : identifier).toString();
}

QString make(QStringView eventIdentifier, Instant start)
{
    return eventIdentifier.toString() + u'-' + QString::number(start.secondsSince2001());
}

} // namespace vantory::MeetingOccurrenceID
