#pragma once

#include <QHashFunctions>

namespace vantory {

// How a meeting row of the timeline is drawn.
enum class TimelineRowState {
    current, // started and still just started or in progress
    next, // the first meeting still to start
    future, // another meeting still to start
    past, // ended
};

inline size_t qHash(TimelineRowState state, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(state), seed);
}

} // namespace vantory
