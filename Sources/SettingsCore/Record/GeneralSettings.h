#pragma once

#include "SettingsCore/Record/MeetingListOrder.h"
#include "SettingsCore/Record/RowDensity.h"
#include "SettingsCore/Record/TimeZoneMode.h"
#include "SharedCore/SystemTimeZone.h"

#include <QString>
#include <QTimeZone>

namespace vantory {

struct GeneralSettings {
    static constexpr qint64 daysAheadMin = 0;
    static constexpr qint64 daysAheadMax = 30;
    static constexpr qint64 daysBackMin = 0;
    static constexpr qint64 daysBackMax = 14;

    bool launchAtLogin = false;
    bool use24HourClock = false;
    bool showCountdownInMenuBar = true;
    RowDensity rowDensity = RowDensity::compact;
    MeetingListOrder meetingListOrder = MeetingListOrder::upcomingFirst;
    qint64 daysAhead = 7;
    qint64 daysBack = 1;
    TimeZoneMode timeZoneMode = TimeZoneMode::automatic;
    // Kept while the mode is automatic, so switching back to manual finds the earlier choice.
    QString manualTimeZoneIdentifier;

    // The zone times are shown in: the manual zone when chosen and known, else the system zone
    // as it is set right now (read at each call, so a system change is followed).
    QTimeZone resolvedTimeZone() const;

    friend bool operator==(const GeneralSettings&, const GeneralSettings&) = default;
};

} // namespace vantory
