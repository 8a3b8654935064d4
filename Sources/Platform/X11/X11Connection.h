#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
class QSocketNotifier;

namespace vantory {

// The application's own connection to the X server, for the global hot keys, the key caps of the
// keyboard layout and whether a compositing manager and a system tray run. It does not depend on how the widgets are
// shown (xcb, Wayland, offscreen): its events come through the Qt event loop by a socket notifier
// on the connection. GUI thread only.
class X11Connection : public QObject {
    Q_OBJECT

public:
    // Nothing when no X server can be reached: no display named (a Wayland-only session, or no
    // desktop at all), a refused connection, or a server without the keyboard extension. With no
    // name given, DISPLAY names the display.
    static std::unique_ptr<X11Connection> open(const std::optional<QByteArray>& displayName = std::nullopt,
                                               QObject* parent = nullptr);
    // Whether an X server accepts a connection on the named display, asked and closed at once. Needs
    // no application object, so it can run before the widgets choose their platform.
    static bool isReachable(const QByteArray& displayName);
    ~X11Connection() override;

    // False once the server has gone; nothing can be asked of it any more.
    bool isConnected() const;
    xcb_connection_t* connection() const { return connection_; }
    quint32 rootWindow() const { return rootWindow_; }
    // The server's current key map and the keyboard's state (layout in use); null once disconnected.
    xkb_keymap* keymap() const { return keymap_; }
    xkb_state* keyboardState() const { return state_; }
    // Whether a compositing manager owns the screen's _NET_WM_CM_S<n> selection now: only then are
    // translucent windows blended with what lies behind them.
    bool compositingManagerRunning() const { return compositingManagerRunning_; }
    // Whether a system tray (a panel's notification area for tray icons) owns the screen's
    // _NET_SYSTEM_TRAY_S<n> selection now: only then has a tray icon a place to show.
    bool systemTrayRunning() const { return systemTrayRunning_; }

    // xcb reads the events that arrive while it waits for a reply, and the socket never announces
    // them again: whoever waits for a reply calls this, and they are handled from the event loop.
    void scheduleEventProcessing();

Q_SIGNALS:
    // The key with this keycode went down with these modifiers (the core state mask) on a key
    // taken by a grab. An auto-repeated press is reported once.
    void keyPressed(quint8 keycode, quint16 modifiers);
    // That key went up again; the grab it activated has let go of the keyboard.
    void keyReleased(quint8 keycode);
    // The keycodes or the modifier map changed: keys and modifier masks must be looked up again.
    void keyboardMappingChanged();
    // What the keys print changed: a new key map, or another layout (group) in use.
    void keyboardLayoutChanged();
    // A compositing manager started or stopped (followed through the XFixes extension; a server
    // without it reports only the state at the start).
    void compositingManagerChanged(bool running);
    // A system tray came or went (followed the same way).
    void systemTrayChanged(bool running);
    void disconnected();

private:
    X11Connection(xcb_connection_t* connection, quint32 rootWindow, qint32 keyboardDeviceId, quint8 xkbEventBase,
                  xkb_context* context, xkb_keymap* keymap, xkb_state* state, QObject* parent);

    // Follows the owners of the compositing manager's and the system tray's selections.
    void watchSelections(int screenNumber);
    // The selection's atom (0 when it cannot be had), followed when XFixes is there; `owned` is set
    // to whether it has an owner now.
    quint32 watchSelection(const QByteArray& name, bool& owned);
    void setCompositingManagerRunning(bool running);
    void setSystemTrayRunning(bool running);

    void processEvents();
    // xcb's event type has no name to declare here: these take an xcb_generic_event_t.
    void handleEvent(const void* event);
    void handleKeyboardEvent(const void* event);
    void handleSelectionEvent(const void* event);
    void reloadKeymap();
    void handleDisconnect();

    xcb_connection_t* connection_;
    quint32 rootWindow_;
    qint32 keyboardDeviceId_;
    quint8 xkbEventBase_;
    xkb_context* context_;
    xkb_keymap* keymap_;
    xkb_state* state_;
    // The compositing manager's and the system tray's selections, and the XFixes extension's first
    // event (0: no extension).
    quint32 compositingSelection_ = 0;
    quint32 systemTraySelection_ = 0;
    quint8 xfixesEventBase_ = 0;
    bool compositingManagerRunning_ = false;
    bool systemTrayRunning_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool processingScheduled_ = false;
    // Keys now held down, so that auto-repeat reports one press.
    QList<quint8> keysDown_;
};

} // namespace vantory
