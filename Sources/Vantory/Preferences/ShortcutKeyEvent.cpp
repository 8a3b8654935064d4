/*
 * Translates a Qt key press into the recorder's modifiers and key codes, with functions that keep
 * no state. A caller asks isModifierOnly first, because keyCode also returns nothing for a lone
 * modifier and the two cases call for different answers.
 */
#include "Vantory/Preferences/ShortcutKeyEvent.h"

#include "Platform/X11/KeyboardLayoutKeyLabel.h"
#include "SettingsCore/Shortcuts/ShortcutKeyCodes.h"

#include <QKeyEvent>

namespace vantory::ShortcutKeyEvent {

QSet<ShortcutModifier> modifiers(Qt::KeyboardModifiers flags)
{
    QSet<ShortcutModifier> held;
    if (flags & Qt::ControlModifier)
        held.insert(ShortcutModifier::control);
    if (flags & Qt::AltModifier)
        held.insert(ShortcutModifier::option);
    if (flags & Qt::ShiftModifier)
        held.insert(ShortcutModifier::shift);
    if (flags & Qt::MetaModifier)
        held.insert(ShortcutModifier::command);
    return held;
}

bool isModifierOnly(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

std::optional<quint16> keyCode(const QKeyEvent& event, const KeyboardLayoutKeyLabel* keyboard)
{
    // Matched before the scan code is looked at, so a layout that puts Escape on the Caps Lock key
    // has that key count as Escape.
    switch (event.key()) {
    case Qt::Key_Escape:
        return ShortcutKeyCodes::escapeKeyCode;
    case Qt::Key_Backspace:
        return ShortcutKeyCodes::deleteKeyCode;
    case Qt::Key_Delete:
        return ShortcutKeyCodes::forwardDeleteKeyCode;
    default:
        break;
    }
    // A scan code of 0 means the event carries no native key, as with one made by a program.
    if (keyboard && keyboard->isConnected() && event.nativeScanCode() != 0)
        return keyboard->keyCode(event.nativeScanCode());
    // Without the X key map: the Qt key of the 47 shortcut keys is their upper-case character.
    const int key = event.key();
    // Keeps printable ASCII without the space, so function keys, whose Qt values lie far above,
    // end here. Key_Q is 0x51, which becomes "Q" and is looked up as "q".
    if (key < 0x21 || key > 0x7E)
        return std::nullopt;
    return ShortcutKeyCodes::keyCode(QString(QChar(key)).toLower());
}

} // namespace vantory::ShortcutKeyEvent
