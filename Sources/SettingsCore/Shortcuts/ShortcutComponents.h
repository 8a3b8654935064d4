#pragma once

#include "SettingsCore/Shortcuts/ShortcutModifier.h"

#include <QList>
#include <QString>

namespace vantory {

// A parsed shortcut: its modifiers in the order the text names them (each once) and its key,
// one of the valid key names in lower case. Equality counts the modifier order; duplicate
// detection compares ShortcutIdentity instead.
struct ShortcutComponents {
    QList<ShortcutModifier> modifiers;
    QString key;

    // The modifiers' tokens in the components' own order, then the key, joined with "+".
    QString normalizedDescription() const;

    friend bool operator==(const ShortcutComponents&, const ShortcutComponents&) = default;
};

} // namespace vantory
