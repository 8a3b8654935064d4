#pragma once

#include "LauncherCore/CalendarLinks/Values/ICSDateTime.h"
#include "LauncherCore/CalendarLinks/Values/ICSDuration.h"

#include <variant>

namespace vantory {

// The end of a PERIOD value (an RDATE written as start/end or start/duration).
using ICSPeriodEnd = std::variant<ICSDateTime, ICSDuration>;

} // namespace vantory
