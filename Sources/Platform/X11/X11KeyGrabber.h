#pragma once

#include "SettingsCore/Shortcuts/HotkeyGrabbing.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

namespace vantory {

class X11Connection;

// Global hot keys as passive key grabs on the X server's root window. A shortcut's key is a place
// on the keyboard (X11KeyPositions), so a layout change never moves it; "command" is the Super
// modifier. A press taken by a grab runs its handler when the key goes up again, once the grab has
// let go of the keyboard, so that a pop-up the action opens can take the keyboard and the pointer. Each shortcut is
// grabbed four times, with and without Caps Lock and Num Lock, so the lock keys never swallow it. Without an X server
// every grab is refused, and so it is in a Wayland session: its X server (XWayland) sees keys only while one of its own
// windows has the focus, so a grab there is no global hot key. GUI thread only.
class X11KeyGrabber : public QObject, public HotkeyGrabbing {
    Q_OBJECT

public:
    // `connection` may be null (no X server); it must outlive the grabber otherwise.
    explicit X11KeyGrabber(X11Connection* connection, QObject* parent = nullptr);
    // Gives back every grab.
    ~X11KeyGrabber() override;

    bool grab(const ShortcutIdentity& shortcut) override;
    bool grabsAreGlobal() const override;
    void ungrab(const ShortcutIdentity& shortcut) override;
    void setPressHandler(PressHandler handler) override;

    // A key press that reached one of the application's own windows: while one of its pop-ups holds
    // the keyboard, the server hands it the presses a grab would have taken. When the press is a
    // held shortcut, its handler runs once the caller's event is over, and this returns true.
    bool pressReachedApplication(quint32 keycode, quint32 state);

    // The core modifier masks that stand for Num Lock, Super ("command") and Alt ("option") in the
    // server's modifier map now; Num Lock is 0 when no modifier holds it.
    struct ModifierMasks {
        quint16 numLock = 0;
        quint16 super = 0;
        quint16 alt = 0;

        friend bool operator==(const ModifierMasks&, const ModifierMasks&) = default;
    };
    ModifierMasks modifierMasks();

    // True when the desktop session is a Wayland one (WAYLAND_DISPLAY or XDG_SESSION_TYPE say so).
    static bool isWaylandSession();

private:
    struct Grab {
        ShortcutIdentity shortcut;
        quint8 keycode = 0;
        quint16 modifiers = 0;
        quint16 numLock = 0;
    };

    bool isConnected() const;
    std::optional<quint8> keycode(const QString& key) const;
    quint16 modifierMask(const QSet<ShortcutModifier>& modifiers);
    std::optional<Grab> resolve(const ShortcutIdentity& shortcut);
    bool grabOnServer(const Grab& grab);
    void ungrabOnServer(const Grab& grab);
    // One round trip: every request sent before has been handled when it returns.
    void waitForServer();
    std::optional<ShortcutIdentity> heldShortcut(quint8 keycode, quint16 modifiers);
    void handleKeyPress(quint8 keycode, quint16 modifiers);
    void handleKeyRelease(quint8 keycode);
    void handleMappingChange();

    QPointer<X11Connection> connection_;
    const bool grabsAreGlobal_;
    std::optional<ModifierMasks> masks_;
    struct PendingPress {
        quint8 keycode = 0;
        ShortcutIdentity shortcut;
    };

    QList<Grab> grabs_;
    PressHandler pressHandler_;
    // A shortcut pressed through a grab, run when its key goes up.
    std::optional<PendingPress> pendingPress_;
};

} // namespace vantory
