#pragma once

class QWindow;

// Puts one of the application's windows on every desktop (workspace) of the window manager, as
// its sticky state, asked on the connection the window is shown through. Window managers read
// these hints when they take a window in and drop them when it is withdrawn, so they are set
// again before each showing. GUI thread only.
namespace vantory::X11StickyWindow {

// Marks `window` (created, not mapped yet) for every desktop: its _NET_WM_DESKTOP becomes "all" and
// its _NET_WM_STATE gains the sticky state, beside the states the platform sets when it maps the
// window. Requests sent now reach the server before that mapping. Nothing happens where the
// window is not shown through an X server.
void markBeforeShowing(const QWindow& window);

} // namespace vantory::X11StickyWindow
