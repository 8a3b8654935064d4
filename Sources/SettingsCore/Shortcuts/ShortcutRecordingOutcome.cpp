#include "SettingsCore/Shortcuts/ShortcutRecordingOutcome.h"

#include "SettingsCore/Shortcuts/ShortcutKeyCodes.h"
#include "SettingsCore/Shortcuts/ShortcutSyntax.h"

namespace vantory {

ShortcutRecordingOutcome ShortcutRecordingOutcome::forKeyPress(quint16 keyCode, const QSet<ShortcutModifier>& modifiers)
{
    // Escape and the delete keys act alone: held modifiers never turn them into a shortcut.
    if (keyCode == ShortcutKeyCodes::escapeKeyCode)
        return cancel();
    if (keyCode == ShortcutKeyCodes::deleteKeyCode || keyCode == ShortcutKeyCodes::forwardDeleteKeyCode)
        return clear();
    const auto key = ShortcutKeyCodes::key(keyCode);
    if (!key)
        return reject();
    if (auto text = ShortcutSyntax::storedText(modifiers, *key))
        return record(std::move(*text));
    return reject();
}

} // namespace vantory
