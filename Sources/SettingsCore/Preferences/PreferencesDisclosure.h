#pragma once

#include <QHashFunctions>

namespace vantory {

// The collapsible groups of the preferences window whose open state the window keeps while it is
// open. They are not settings: every group starts closed in a new window.
enum class PreferencesDisclosure { otherPlatforms, hiddenMeetings, reminderCardOptions };

inline size_t qHash(PreferencesDisclosure group, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(group), seed);
}

} // namespace vantory
