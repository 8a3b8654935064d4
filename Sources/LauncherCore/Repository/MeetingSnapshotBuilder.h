#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Meetings/MeetingPhaseThresholds.h"
#include "LauncherCore/Repository/MeetingSnapshot.h"
#include "SettingsCore/Record/LauncherSettings.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QTimeZone>

namespace vantory {

// The two zones of one snapshot: days are counted in `display` (the settings' zone), while the
// calendar store's all-day events are pinned to dates in `base` (the system's, or a fixed one).
struct MeetingDayZones {
    QTimeZone base;
    QTimeZone display;

    // The user looks at another zone than the one all-day events were written in.
    bool hasZoneShift() const { return base.id() != display.id(); }

    friend bool operator==(const MeetingDayZones&, const MeetingDayZones&) = default;
};

namespace MeetingSnapshotBuilder {

// How many more days to fetch on each side when the zones differ, so that an all-day event moved
// to its date in the display zone is still among the fetched ones.
inline constexpr qint64 zoneShiftMarginDays = 2;
// The look-back a provider is asked for never exceeds this because of the margin.
inline constexpr qint64 maximumFetchDaysBack = 14;

// The day window [start, end): from the start of the day `daysBack` days before `now` to the start
// of the day `daysAhead` + 1 days after it, in the display zone.
struct Window {
    Instant start;
    Instant end;
};
Window window(Instant now, const LauncherSettings& settings, const QTimeZone& display);

// The same wall-clock date and time (to the second) in the display zone, for an all-day meeting's
// dates under a zone shift.
Instant rebased(Instant date, const MeetingDayZones& zones);

// The snapshot of the fetched meetings: window, disabled links, colour overrides, merge, event
// filters, visibility, order, today and the day sections.
MeetingSnapshot build(const QList<Meeting>& fetched, Instant now, const LauncherSettings& settings,
                      const MeetingDayZones& zones, const MeetingPhaseThresholds& thresholds);

} // namespace MeetingSnapshotBuilder

} // namespace vantory
