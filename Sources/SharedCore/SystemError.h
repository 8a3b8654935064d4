#pragma once

#include <QString>

namespace vantory::SystemError {

// The system's own text for an errno value, in the user's locale ("No space left on device").
QString text(int error);

} // namespace vantory::SystemError
