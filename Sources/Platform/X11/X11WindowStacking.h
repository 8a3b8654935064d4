#pragma once

class QWindow;

// Restacking one of the application's windows without activating it, asked on the connection the
// window is shown through. GUI thread only.
namespace vantory::X11WindowStacking {

// Brings `window`, mapped and kept above the others (_NET_WM_STATE_ABOVE), to the top of the windows
// kept above, without activating it. A raise request cannot do that: xfwm4 takes it for a request
// to activate the window, which then takes the keyboard, and ignores the restacking kinds that
// activate nothing. So the window manager is asked to take the window out of the windows kept above
// and to put it back in, where it comes on top. False, with nothing sent, where the window is not
// shown through an X server or no window manager keeps windows above the others.
bool raiseKeptAboveWithoutActivating(const QWindow& window);

} // namespace vantory::X11WindowStacking
