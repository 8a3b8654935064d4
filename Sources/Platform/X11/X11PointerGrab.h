#pragma once

class QWindow;

// Whether one of the application's windows can take the pointer, asked on the connection its
// widgets are shown through. Needed because the platform's own pointer grab reports success even
// when another client holds the pointer (a panel whose button is still down, a menu that is
// closing). GUI thread only.
namespace vantory::X11PointerGrab {

enum class Availability {
    // No other client holds the pointer: a grab for `window` now takes it.
    free,
    // Another client holds it: try again later.
    heldElsewhere,
    // Not shown through an X server: nothing was asked, the platform's own grab is all there is.
    notX11,
};

// `window` must be shown.
Availability availability(const QWindow& window);

} // namespace vantory::X11PointerGrab
