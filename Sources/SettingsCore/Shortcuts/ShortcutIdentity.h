#pragma once

#include "SettingsCore/Shortcuts/ShortcutComponents.h"
#include "SettingsCore/Shortcuts/ShortcutModifier.h"

#include <QHashFunctions>
#include <QSet>
#include <QString>

namespace vantory {

// The keys a shortcut presses, whatever order its text names the modifiers in: two actions with
// equal identities would fight over one system hot key.
struct ShortcutIdentity {
    QSet<ShortcutModifier> modifiers;
    QString key;

    static ShortcutIdentity of(const ShortcutComponents& components);

    friend bool operator==(const ShortcutIdentity&, const ShortcutIdentity&) = default;
};

size_t qHash(const ShortcutIdentity& identity, size_t seed = 0) noexcept;

} // namespace vantory
