#pragma once

#include <QString>

typedef struct _GError GError;

namespace vantory::EdsErrorText {

// The error's domain and code, never its message: messages of remote calendars can carry their
// address.
QString describe(const GError* error);

} // namespace vantory::EdsErrorText
