#pragma once

#include "SettingsCore/Record/CalendarSettings.h"

#include <functional>

namespace vantory {

// How the calendar settings views change the draft: the window applies `change` to the draft's
// calendars section as one edit (and saves it). The views show the draft again when the window
// hands it back.
using CalendarSettingsChange = std::function<void(CalendarSettings&)>;
using CalendarSettingsEdit = std::function<void(const CalendarSettingsChange& change)>;

} // namespace vantory
