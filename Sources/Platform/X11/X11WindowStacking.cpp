/*
 * Raises a window within the layer kept above by asking the window manager to drop its above state
 * and add it again. The connection, the atoms, the window's root and the root's _NET_SUPPORTED
 * list are checked first, and a failure at any of them returns false before a message goes out.
 */
#include "Platform/X11/X11WindowStacking.h"

#include "Platform/X11/QtXcbConnection.h"
#include "Platform/X11/XcbAtoms.h"
#include "Platform/X11/XcbReply.h"

#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vantory::X11WindowStacking {

namespace {

// _NET_WM_STATE's actions, and its source indication of a request of the application's own.
constexpr quint32 removeState = 0;
constexpr quint32 addState = 1;
constexpr quint32 applicationSource = 1;

bool listsSupported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t supported, xcb_atom_t hint)
{
    // The length counts 32-bit units, so at most 4096 atoms are read.
    const XcbReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr)};
    // A property that is not set still gets a reply, with format 0 and no type, so it ends here as
    // unsupported.
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return std::find(atoms, atoms + reply->value_len, hint) != atoms + reply->value_len;
}

} // namespace

bool raiseKeptAboveWithoutActivating(const QWindow& window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return false;
    const std::optional<std::array<xcb_atom_t, 3>> atoms =
        internAtoms(connection, std::array<const char*, 3>{"_NET_SUPPORTED", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});
    if (!atoms)
        return false;
    const auto [supported, state, above] = *atoms;
    const auto id = xcb_window_t(window.winId());
    // Only the root is used from the geometry: it holds the supported list and receives the
    // messages.
    const XcbReply<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr)};
    if (!geometry || !listsSupported(connection, geometry->root, supported, above))
        return false;

    // Sent together, so that the window manager handles the two back to back.
    for (const quint32 action : {removeState, addState}) {
        xcb_client_message_event_t event;
        // Zeroing leaves data32[2] at 0, which tells the window manager that no second state
        // changes.
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = action;
        event.data.data32[1] = above;
        event.data.data32[3] = applicationSource;
        xcb_send_event(connection, 0, geometry->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
    // True means the requests were sent, not that the window manager has acted on them.
    return true;
}

} // namespace vantory::X11WindowStacking
