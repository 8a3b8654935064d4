#pragma once

#include <QString>

#include <optional>

namespace vantory {

// A precomputed de-duplication title, carried along with a meeting. It takes no part in a
// meeting's identity: every two keys compare equal and hashing one adds nothing.
struct MeetingTitleKey {
    // The normalised title; nothing means "normalise the meeting's title yourself".
    std::optional<QString> value;

    friend bool operator==(const MeetingTitleKey&, const MeetingTitleKey&) { return true; }
};

inline size_t qHash(const MeetingTitleKey&, size_t seed = 0) noexcept { return seed; }

} // namespace vantory
