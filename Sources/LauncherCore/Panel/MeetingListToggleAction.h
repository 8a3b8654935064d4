#pragma once

#include <QHashFunctions>

namespace vantory {

// What a click on the status item (or the show-or-hide hot key) does to the meeting list.
enum class MeetingListToggleAction { showPopover, closePopover, focusDetached, closeDetached };

inline size_t qHash(MeetingListToggleAction action, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(action), seed);
}

} // namespace vantory
