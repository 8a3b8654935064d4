#pragma once

struct xcb_connection_t;

namespace vantory {

// The xcb connection Qt shows the application's windows through: requests about one of its windows
// sent there reach the server in order with Qt's own (before it maps the window, say). Null where the
// widgets are not shown through an X server (offscreen, Wayland) or before the application object.
// GUI thread only.
xcb_connection_t* qtXcbConnection();

} // namespace vantory
