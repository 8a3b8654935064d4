#pragma once

#include "SharedCore/Instant.h"

namespace vantory {

// A span of time from `start` to `end` (not before `start`). What counts as inside, with which
// ends included, is up to the code that tests against it.
struct DateInterval {
    Instant start;
    Instant end;

    friend bool operator==(const DateInterval&, const DateInterval&) = default;
};

} // namespace vantory
