#pragma once

namespace vantory {

// Where the anchored meeting row lies when it is out of sight.
enum class SnapDirection {
    up, // above the visible area
    down, // below it
};

} // namespace vantory
