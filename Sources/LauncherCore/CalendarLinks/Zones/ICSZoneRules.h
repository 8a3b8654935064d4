#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSComponent.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QTimeZone>

#include <optional>

namespace vantory {

// The yearly daylight-saving rules of one VTIMEZONE as they stand in one year, read only from the
// plain shape that calendar servers write ("the last Sunday of March at 02:00"), so that a private
// zone can be matched against the platform's zones by its change instants.
struct ICSZoneRules {
    // When one change happens each year.
    struct Onset {
        int month = 1;
        // 1 Sunday to 7 Saturday.
        int weekday = 1;
        // 1 to 5 from the start of the month, -1 to -5 from its end.
        int ordinal = 1;
        // Seconds after local midnight.
        int time = 0;
        // Seconds east of UTC in force just before the change.
        int offsetFrom = 0;

        // The instant of the change in `year`; nothing when the month lacks that weekday (a fifth
        // Sunday in a month with four).
        std::optional<Instant> instant(int year) const;

        friend bool operator==(const Onset&, const Onset&) = default;
    };

    struct Transitions {
        int year = 0;
        Instant daylight;
        Instant standard;
        friend bool operator==(const Transitions&, const Transitions&) = default;
    };

    // Seconds east of UTC after the change to standard time and to daylight time.
    int standardOffset = 0;
    int daylightOffset = 0;
    Onset standard;
    Onset daylight;
    int year = 0;

    // The rules of a VTIMEZONE in `year`: its STANDARD and DAYLIGHT observances in force that year,
    // each a yearly rule on one n-th weekday of one month; nothing when either is missing or both
    // change to the same offset.
    static std::optional<ICSZoneRules> read(const ICSComponent& vtimezone, int year);

    // The two change instants of these rules in `year`.
    std::optional<Transitions> transitions(int year) const;
    // The same for a platform zone: its two offset changes within `year`, the one to the larger
    // offset being the daylight start; nothing unless there are exactly two.
    static std::optional<Transitions> transitions(const QTimeZone& zone, int year);

    // Midnight UTC of 1 January, 15 January and 15 July of `year` and 1 January of the next.
    static QList<Instant> probeDates(int year);

    // The platform's zones in the order rule matching tries them: the Windows table's zones, then
    // all others the platform lists, each group sorted by name. Built once.
    static const QList<QTimeZone>& candidateZones();

    // Seconds east of UTC in force at `instant`.
    static int offsetAt(const QTimeZone& zone, Instant instant);

    friend bool operator==(const ICSZoneRules&, const ICSZoneRules&) = default;
};

} // namespace vantory
