#pragma once

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

namespace vantory::test {

// The windows of the test's X display as a client of its own sees them: every window of the tree
// (with or without a window manager that reparents them) and their properties.
class X11WindowTree {
public:
    X11WindowTree();
    ~X11WindowTree();
    X11WindowTree(const X11WindowTree&) = delete;
    X11WindowTree& operator=(const X11WindowTree&) = delete;

    bool isConnected() const;

    // Every window below the root, found by walking the whole tree afresh.
    QList<xcb_window_t> windows();
    bool isViewable(xcb_window_t window);
    // Whether the window passes by the window manager (override-redirect), as pop-up menus do.
    bool isOverrideRedirect(xcb_window_t window);
    xcb_atom_t atom(const char* name);
    // The property's raw value (at most 1 KiB), empty when the window has none of this type.
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type);
    // How many colours the window shows now: what its application has drawn there, read back from
    // the server (0 when it cannot be read).
    int colourCount(xcb_window_t window);
    // Asks the window's application to close it, as a window manager's close button does
    // (WM_DELETE_WINDOW).
    void requestClose(xcb_window_t window);
    // Has the server close the connection of the client that made the window, as `xkill -id` does.
    // True once the server has done it.
    bool killClient(xcb_window_t window);

private:
    xcb_connection_t* connection_;
};

} // namespace vantory::test
