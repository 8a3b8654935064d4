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

QString symbol(ShortcutModifier modifier)
{
    switch (modifier) {
    case ShortcutModifier::control:
        return QStringLiteral("\u2303");
    case ShortcutModifier::option:
        return QStringLiteral("\u2325");
    case ShortcutModifier::shift:
        return QStringLiteral("\u21E7");
    case ShortcutModifier::command:
        return QStringLiteral("\u2318");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
