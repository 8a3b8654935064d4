#pragma once

#include "SharedCore/Instant.h"

#include <QString>
#include <QStringView>

#include <optional>

// Occurrence identifiers: an event identifier, "-", and the start in whole seconds since
// 2001-01-01 00:00:00 UTC, truncated toward zero. A start before that date gives a negative count
// and so two dashes in a row: "E1--3600". Calendar-link identifiers carry the feed's escaped UID,
// ordinal and original start in their event-identifier part; the start is always last.
namespace vantory::MeetingOccurrenceID {

struct Parsed {
    qint64 secondsSince2001 = 0;
    // Length of the event-identifier prefix.
    qsizetype eventIdentifierLength = 0;
};

// Nothing when the text does not end in "-" and ASCII digits that fit a signed 64-bit integer.
std::optional<Parsed> parse(QStringView identifier);

// The start that the identifier carries; nothing when it does not parse or lies outside the
// range of an Instant.
std::optional<Instant> startDate(QStringView identifier);

// The text before the start part; the whole identifier when it does not parse.
QString eventIdentifier(QStringView identifier);

// `eventIdentifier`, "-" and the start's count. The caller keeps the event identifier from
// ending in "-", which would read back as a negative start.
QString make(QStringView eventIdentifier, Instant start);

} // namespace vantory::MeetingOccurrenceID
