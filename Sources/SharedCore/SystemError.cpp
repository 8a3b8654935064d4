/*
 * Converts strerror's message from the local 8-bit encoding to a QString.
 */
#include "SharedCore/SystemError.h"

#include <cstring>

namespace vantory::SystemError {

QString text(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace vantory::SystemError
