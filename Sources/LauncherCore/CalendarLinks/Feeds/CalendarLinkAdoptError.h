#pragma once

#include <QHashFunctions>
#include <QString>

namespace vantory {

// Why a replaced link's saved feed could not be moved to its new identifier.
enum class CalendarLinkAdoptError {
    // The old identifier's saved feed could not be copied to the new one.
    cacheNotCopied,
    // Either link was removed while the adoption ran.
    linkRemoved,
};

// What the settings sheet puts into its message when storing the link again fails.
QString reason(CalendarLinkAdoptError error);

inline size_t qHash(CalendarLinkAdoptError error, size_t seed = 0) noexcept
{
    return ::qHash(int(error), seed);
}

} // namespace vantory
