#pragma once

#include "LauncherCore/CalendarLinks/Values/ICSDateComponents.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace vantory {

// How date-time values ask for the zone a TZID names: the per-parse time-zone table answers,
// and tests pass a fake.
class ICSTimeZoneLookup {
public:
    virtual ~ICSTimeZoneLookup() = default;
    // The zone for `tzid` as the feed wrote it, at the wall-clock time being read (the table may
    // choose a fixed offset by date); nothing leaves the value floating.
    virtual std::optional<QTimeZone> timeZone(const QString& tzid, const std::optional<ICSDateComponents>& at) = 0;
};

} // namespace vantory
