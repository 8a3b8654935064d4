#pragma once

#include "SharedCore/OpenBehavior.h"

#include <QHashFunctions>

#include <optional>

namespace vantory::MeetingAppAvailability {

// What a platform's picker shows: an open behaviour of its own (an entry, or its installed app),
// or none, meaning it follows the default browser choice.
struct PlatformChoice {
    std::optional<OpenBehavior> behavior;

    static PlatformChoice followsDefault() { return {}; }
    static PlatformChoice of(OpenBehavior behavior) { return {behavior}; }
    bool isFollowsDefault() const { return !behavior.has_value(); }

    friend bool operator==(const PlatformChoice&, const PlatformChoice&) = default;
};

inline size_t qHash(const PlatformChoice& choice, size_t seed = 0) noexcept
{
    return choice.behavior ? qHashMulti(seed, 1, rawValue(*choice.behavior)) : qHashMulti(seed, 0);
}

} // namespace vantory::MeetingAppAvailability
