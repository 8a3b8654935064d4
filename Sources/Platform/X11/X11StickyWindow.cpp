#include "Platform/X11/X11StickyWindow.h"

#include "Platform/X11/QtXcbConnection.h"
#include "Platform/X11/XcbAtoms.h"
#include "Platform/X11/XcbReply.h"

#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>

namespace vantory::X11StickyWindow {

namespace {

// The desktop number that means every desktop.
constexpr quint32 allDesktops = 0xFFFFFFFF;

} // namespace

void markBeforeShowing(const QWindow& window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    const std::optional<std::array<xcb_atom_t, 3>> atoms =
        internAtoms(connection, std::array<const char*, 3>{"_NET_WM_DESKTOP", "_NET_WM_STATE", "_NET_WM_STATE_STICKY"});
    if (!atoms)
        return;
    const auto [desktop, state, sticky] = *atoms;

    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // The platform merges its own states (above the others) into what the property holds when it maps
    // the window; states already there stay.
    const XcbReply<xcb_get_property_reply_t> current{xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr)};
    QList<xcb_atom_t> states;
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        states = QList<xcb_atom_t>(values, values + current->value_len);
    }
    if (!states.contains(sticky)) {
        states.append(sticky);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                            states.constData());
    }
    xcb_flush(connection);
}

} // namespace vantory::X11StickyWindow
