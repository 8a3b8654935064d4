#pragma once

#include <QTimeZone>

namespace vantory {

// The zone that follows the system setting, read afresh at each call.
QTimeZone currentSystemTimeZone();

} // namespace vantory
