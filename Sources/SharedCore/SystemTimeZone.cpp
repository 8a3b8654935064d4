/*
 * Returns Qt's system time zone, keeping no copy between calls.
 */
#include "SharedCore/SystemTimeZone.h"

namespace vantory {

QTimeZone currentSystemTimeZone()
{
    return QTimeZone::systemTimeZone();
}

} // namespace vantory
