#pragma once

#include "LauncherCore/Calendars/CalendarAccess.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace vantory {

// The hint above a list fed by calendar links, offering the system calendar's meetings too.
enum class CalendarAccessHint {
    allowAccess, // access can still be requested
    openSystemSettings, // the user denied it; only Settings can change that
};

inline size_t qHash(CalendarAccessHint hint, size_t seed = 0) noexcept
{
    return ::qHash(int(hint), seed);
}

namespace CalendarAccessHints {

// No hint without an enabled calendar link (the empty state explains the access problem then)
// or once the user has dismissed it.
std::optional<CalendarAccessHint> kind(CalendarAccess access, bool hasCalendarLinks, bool dismissed);

// The texts the hint shows.
QString question(); // "Also show meetings from your system calendar?"
QString buttonTitle(CalendarAccessHint hint); // "Allow" or "Open Settings"
QString dismissHelp(); // "Hide until Vantory quits"

} // namespace CalendarAccessHints

} // namespace vantory
