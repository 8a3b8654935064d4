#pragma once

#include "LauncherCore/CalendarLinks/Values/ICSDateComponents.h"

#include <QList>
#include <QStringView>
#include <QTimeZone>

#include <optional>

namespace vantory {

// The fall-back for a VTIMEZONE without usable yearly rules: its observances' offsets, each from
// its DTSTART on, so a value picks the offset in force at its wall-clock time (no daylight time).
struct ICSFixedOffsets {
    struct Observance {
        // A sortable form of the DTSTART (see `key`).
        qint64 start = 0;
        // Seconds east of UTC.
        int offset = 0;
        friend bool operator==(const Observance&, const Observance&) = default;
    };

    // Sorted by start, ascending and stable.
    QList<Observance> observances;

    // The fixed-offset zone for a value at these wall-clock components: the last observance that
    // started at or before them (the first one before any start); the last observance when no
    // components are given. Nothing without observances.
    std::optional<QTimeZone> zone(const std::optional<ICSDateComponents>& at) const;

    // YYYYMMDDhhmmss as a number. From DTSTART text: its ASCII digits in order (other characters
    // dropped), the first 14 kept, padded with zeros on the right; fewer than 8 digits give 0.
    static qint64 key(QStringView dtstart);
    static qint64 key(const ICSDateComponents& components);

    friend bool operator==(const ICSFixedOffsets&, const ICSFixedOffsets&) = default;
};

} // namespace vantory
