#pragma once

#include <QHashFunctions>

namespace vantory {

// Why a pasted text is not accepted as a feed address.
enum class CalendarLinkURLError {
    // Not an absolute address with a host, or a scheme other than https, webcal, webcals or http.
    invalid,
    // An address with the scheme http.
    insecureHTTP,
};

inline size_t qHash(CalendarLinkURLError error, size_t seed = 0) noexcept
{
    return ::qHash(int(error), seed);
}

} // namespace vantory
