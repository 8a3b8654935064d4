/*
 * Writes a parsed shortcut as text: shift, command and key "k" give "shift+cmd+k"; without
 * modifiers only the key remains.
 */
#include "SettingsCore/Shortcuts/ShortcutComponents.h"

#include <QStringList>

namespace vantory {

QString ShortcutComponents::normalizedDescription() const
{
    QStringList parts;
    for (ShortcutModifier modifier : modifiers)
        parts.append(displayToken(modifier));
    parts.append(key);
    return parts.join(QLatin1Char('+'));
}

} // namespace vantory
