#pragma once

#include "SettingsCore/Record/GeneralSettings.h"
#include "SettingsCore/Record/MeetingListOrder.h"
#include "SettingsCore/Record/RowDensity.h"

#include <QTimeZone>

namespace vantory {

// The settings the timeline draws with, and the zones it reads days in.
struct TimelineDisplay {
    MeetingListOrder order = MeetingListOrder::upcomingFirst;
    RowDensity density = RowDensity::compact;
    bool use24HourClock = false;
    // Where days and times are shown: the manual zone of the settings, else the system's.
    QTimeZone displayZone;
    // The system zone, in which all-day meetings carry their dates.
    QTimeZone allDayZone;

    // From the general settings, with the zones as the system has them right now.
    static TimelineDisplay from(const GeneralSettings& general)
    {
        return {general.meetingListOrder, general.rowDensity, general.use24HourClock, general.resolvedTimeZone(),
                currentSystemTimeZone()};
    }

    friend bool operator==(const TimelineDisplay&, const TimelineDisplay&) = default;
};

} // namespace vantory
