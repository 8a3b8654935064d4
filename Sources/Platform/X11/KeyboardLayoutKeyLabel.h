#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace vantory {

class X11Connection;

// What the keyboard layout in use prints on a shortcut key, for the shortcut recorder: the key
// stored as "q" reads Q on a US layout and A on a French one. Key codes are the recorder's
// (ShortcutKeyCodes); the key cap is the first-level symbol of that place in the active layout.
// GUI thread only.
class KeyboardLayoutKeyLabel : public QObject {
    Q_OBJECT

public:
    // `connection` may be null (no X server): every label is then absent.
    explicit KeyboardLayoutKeyLabel(X11Connection* connection, QObject* parent = nullptr);

    // False without an X server (or once it has gone): labels and key codes are then absent.
    bool isConnected() const;

    // Nothing for an unknown key code, a key the layout leaves empty, or one that prints a control
    // or blank character: the caller then shows the key name.
    std::optional<QString> label(quint16 keyCode) const;

    // The recorder's key code (ShortcutKeyCodes) of the key with this X keycode (a key event's
    // native scan code), whatever the layout prints on it; nothing for keys no shortcut can use.
    std::optional<quint16> keyCode(quint32 x11Keycode) const;

    // The key cap of one keysym: its character upper-cased (unless the capital takes more
    // characters, as ß does), a dead key's spacing accent, nothing for a control or blank one.
    static std::optional<QString> labelForKeySym(quint32 keySym);

Q_SIGNALS:
    // The layout in use or the key map changed: every label may read otherwise now.
    void layoutChanged();

private:
    QPointer<X11Connection> connection_;
};

} // namespace vantory
