/*
 * Takes occurrence identifiers apart and builds them, working from the last dash because the event
 * part may hold dashes itself. Parsing yields a count and a prefix length, from which the other
 * readers take the start or the event part.
 */
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"

#include "SharedCore/AsciiDigits.h"

#include <limits>

namespace vantory::MeetingOccurrenceID {

std::optional<Parsed> parse(QStringView identifier)
{
    const qsizetype dash = identifier.lastIndexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    const std::optional<quint64> digits =
        AsciiDigits::number(identifier.sliced(dash + 1), quint64(std::numeric_limits<qint64>::max()));
    if (!digits)
        return std::nullopt;
    // The limit passed above makes this cast lossless, and negating the result cannot overflow.
    const qint64 count = qint64(*digits);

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
    if (parsed->secondsSince2001 > limit || parsed->secondsSince2001 < -limit)
        return std::nullopt;
    return Instant::fromSecondsSince2001(parsed->secondsSince2001);
}

QString eventIdentifier(QStringView identifier)
{
    const auto parsed = parse(identifier);
    // "E1-600" and "E1--600" both give "E1", and "E1" alone comes back whole.
    return (parsed ? identifier.first(parsed->eventIdentifierLength) : identifier).toString();
}

QString make(QStringView eventIdentifier, Instant start)
{
    // A negative count brings its own minus sign, which makes the second dash that parsing looks
    // for.
    return eventIdentifier.toString() + u'-' + QString::number(start.secondsSince2001());
}

} // namespace vantory::MeetingOccurrenceID
