#include "Platform/X11/X11GrabbedFocusFilter.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

namespace vantory {

X11GrabbedFocusFilter::X11GrabbedFocusFilter()
{
    // Removed again by the base class's destructor.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

bool X11GrabbedFocusFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!keyboardHeld_ || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_FOCUS_OUT)
        return false;
    // Only a focus move during a grab: the focus-outs of taking and letting go of a grab (ours or
    // another client's) still tell Qt where the keys go.
    return reinterpret_cast<const xcb_focus_out_event_t*>(event)->mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
}

} // namespace vantory
