#pragma once

#include <QtGlobal>

namespace vantory {

// Why an iCalendar text gave no calendar.
enum class ICSParseError {
    // No VCALENDAR component that could be closed.
    notICalendar,
    // The deadline expired, or the text opens more events than the reader admits.
    tooComplex,
};

inline size_t qHash(ICSParseError error, size_t seed = 0) noexcept
{
    return ::qHash(int(error), seed);
}

} // namespace vantory
