#pragma once

#include "Platform/X11/XcbReply.h"

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>

namespace vantory {

// The atoms of `names`, asked for together so that they take one round trip to the server; nothing
// when the server answered none for one of them.
template <std::size_t N>
std::optional<std::array<xcb_atom_t, N>> internAtoms(xcb_connection_t* connection,
                                                     const std::array<const char*, N>& names)
{
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> atoms{};
    bool answered = true;
    for (std::size_t i = 0; i < N; ++i) {
        // Every reply is taken, so that none is left queued on the connection.
        const XcbReply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(connection, cookies[i], nullptr)};
        answered = answered && reply;
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    if (!answered)
        return std::nullopt;
    return atoms;
}

} // namespace vantory
