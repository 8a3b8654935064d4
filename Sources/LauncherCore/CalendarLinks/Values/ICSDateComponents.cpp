/*
 * Turns the written fields into plain numbers with 86,400-second days; 1970-01-02 01:00:00 gives
 * 90,000 seconds, so 90,000,000 milliseconds.
 */
#include "LauncherCore/CalendarLinks/Values/ICSDateComponents.h"

#include "SharedCore/CivilDate.h"

namespace vantory {

qint64 ICSDateComponents::dayNumber() const
{
    return CivilDate::daysFromCivil(year, month, day);
}

qint64 ICSDateComponents::wallMSecs() const
{
    const qint64 seconds = dayNumber() * 86'400 + hour * 3600 + minute * 60 + second;
    return seconds * 1000;
}

} // namespace vantory
