#pragma once

#include "SharedCore/Instant.h"
#include "Vantory/MenuBar/MenuBarIcon.h"

#include <QTimeZone>

namespace vantory {

// Makes the status item's calendar icon for a moment: day of the month and English abbreviated
// weekday (upper case, "MON") as they are in the given zone.
class MenuBarIconProvider {
public:
    MenuBarIcon makeMenuBarIcon(Instant date, MenuBarIconStyle style, bool showsWeekday, const QTimeZone& zone) const;
};

} // namespace vantory
