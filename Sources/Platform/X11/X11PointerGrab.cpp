#include "Platform/X11/X11PointerGrab.h"

#include "Platform/X11/QtXcbConnection.h"
#include "Platform/X11/XcbReply.h"

#include <QWindow>

#include <xcb/xcb.h>

namespace vantory::X11PointerGrab {

Availability availability(const QWindow& window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return Availability::notX11;
    // The server's answer to a grab of our own says whether another client holds the pointer; the
    // grab, without events, is let go at once for the platform's own.
    const XcbReply<xcb_grab_pointer_reply_t> reply{
        xcb_grab_pointer_reply(connection,
                               xcb_grab_pointer(connection, 0, xcb_window_t(window.winId()), 0, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr)};
    if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS)
        return Availability::heldElsewhere;
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    return Availability::free;
}

} // namespace vantory::X11PointerGrab
