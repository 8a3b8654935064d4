/*
 * Reduces a shortcut to a form that ignores modifier order, for comparing and for use as a hash
 * key.
 */
#include "SettingsCore/Shortcuts/ShortcutIdentity.h"

namespace vantory {

ShortcutIdentity ShortcutIdentity::of(const ShortcutComponents& components)
{
    return {QSet<ShortcutModifier>(components.modifiers.cbegin(), components.modifiers.cend()), components.key};
}

size_t qHash(const ShortcutIdentity& identity, size_t seed) noexcept
{
    // Covers the same two members as equality, and a QSet hashes alike whatever its insertion
    // order, so equal identities get equal hashes.
    return qHashMulti(seed, identity.modifiers, identity.key);
}

} // namespace vantory
