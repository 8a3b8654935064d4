#pragma once

#include <cstdlib>
#include <memory>

namespace vantory {

// What xcb hands back (a reply, an error) is the caller's to free with free().
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};

template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

} // namespace vantory
