#pragma once

#include "SettingsCore/Shortcuts/ShortcutModifier.h"

#include <QSet>
#include <QtGlobal>

#include <optional>

class QKeyEvent;

namespace vantory {
class KeyboardLayoutKeyLabel;
}

// What a key press means to the shortcut recorder, in the terms of ShortcutRecordingOutcome.
namespace vantory::ShortcutKeyEvent {

// Control, Alt ("option"), Shift and Super/Meta ("command"); keypad and group flags are ignored.
QSet<ShortcutModifier> modifiers(Qt::KeyboardModifiers flags);

// A press of a modifier or lock key alone. The X server reports these as key presses of their
// own; the recorder waits for the key that comes with them.
bool isModifierOnly(int qtKey);

// The recorder's key code (ShortcutKeyCodes) of the pressed key, or nothing for a key no shortcut
// can use. Escape, Backspace and Delete count by what they mean; every other key by its place on
// the keyboard, read from the X key map when the event carries an X keycode and `keyboard` is
// connected (so "q" is the key right of Tab on any layout), else from the Qt key as a US layout
// prints it.
std::optional<quint16> keyCode(const QKeyEvent& event, const KeyboardLayoutKeyLabel* keyboard);

} // namespace vantory::ShortcutKeyEvent
