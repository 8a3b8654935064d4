#pragma once

#include <QtGlobal>

namespace vantory {

// A date, or a date and a wall-clock time, as a feed wrote it: no calendar, no zone. Years run
// 0000-9999 (the feeds' four digits); a whole day has no time.
struct ICSDateComponents {
    int year = 0;
    int month = 1;
    int day = 1;
    bool hasTime = false;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The date's day number (see CivilDate).
    qint64 dayNumber() const;
    // Wall-clock milliseconds counted like an epoch time on that clock (midnight for a whole day).
    qint64 wallMSecs() const;

    friend bool operator==(const ICSDateComponents&, const ICSDateComponents&) = default;
};

} // namespace vantory
