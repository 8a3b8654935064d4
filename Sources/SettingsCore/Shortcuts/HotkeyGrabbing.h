#pragma once

#include "SettingsCore/Shortcuts/ShortcutIdentity.h"

#include <functional>

namespace vantory {

// The window system's side of the global hot keys: take a key with its modifiers for this
// application alone, give it back, and report each press of a key taken. Used on the GUI thread.
class HotkeyGrabbing {
public:
    using PressHandler = std::function<void(const ShortcutIdentity& shortcut)>;

    virtual ~HotkeyGrabbing() = default;

    // True when the shortcut now reaches only this application, whatever the lock keys (Caps Lock,
    // Num Lock) are. False when the system or another application holds it, when the key is not
    // on the keyboard, or when there is no window system to ask.
    virtual bool grab(const ShortcutIdentity& shortcut) = 0;
    // False when the desktop session gives no application global keys (a Wayland session, or no
    // window system to ask): every grab is refused then, whatever the shortcut, and nothing else
    // holds it.
    virtual bool grabsAreGlobal() const = 0;
    // Gives back a shortcut taken by grab (another application can take it once this returns);
    // does nothing for one that is not held.
    virtual void ungrab(const ShortcutIdentity& shortcut) = 0;
    // Each press of a held shortcut goes to the handler, after the window system's event has been
    // handled (where a grab takes the whole keyboard until the key goes up, at that release); an
    // empty handler drops presses.
    virtual void setPressHandler(PressHandler handler) = 0;
};

} // namespace vantory
