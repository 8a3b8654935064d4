/*
 * Gives each modifier three separate spellings, which must not be mixed up: a raw value, a token
 * for shortcut text and a name as printed on a PC keyboard. For option these are "option",
 * "option" and "Alt"; for command they are "command", "cmd" and "Super".
 */
#include "SettingsCore/Shortcuts/ShortcutModifier.h"

namespace vantory {

QString rawValue(ShortcutModifier modifier)
{
    switch (modifier) {
    case ShortcutModifier::control:
        return QStringLiteral("control");
    case ShortcutModifier::option:
        return QStringLiteral("option");
    case ShortcutModifier::shift:
        return QStringLiteral("shift");
    case ShortcutModifier::command:
        return QStringLiteral("command");
    }
    Q_UNREACHABLE();
    return {};
}

// ShortcutComponents::normalizedDescription joins these tokens with "+", so a token must not
// contain that character itself.
QString displayToken(ShortcutModifier modifier)
{
    switch (modifier) {
    case ShortcutModifier::control:
        return QStringLiteral("ctrl");
    case ShortcutModifier::option:
        return QStringLiteral("option");
    case ShortcutModifier::shift:
        return QStringLiteral("shift");
    case ShortcutModifier::command:
        return QStringLiteral("cmd");
    }
    Q_UNREACHABLE();
    return {};
}

// Differs from displayToken in more than capitals, so neither can be derived from the other.
QString keyName(ShortcutModifier modifier)
{
    switch (modifier) {
    case ShortcutModifier::control:
        return QStringLiteral("Ctrl");
    case ShortcutModifier::option:
        return QStringLiteral("Alt");
    case ShortcutModifier::shift:
        return QStringLiteral("Shift");
    case ShortcutModifier::command:
        return QStringLiteral("Super");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
