#pragma once

#include "SharedCore/EnumText.h"

#include <QHashFunctions>
#include <QString>

#include <array>

namespace vantory {

// A modifier key of a global shortcut. "command" is the Super key here.
enum class ShortcutModifier { control, option, shift, command };

template <> struct EnumCases<ShortcutModifier> {
    static constexpr std::array values{ShortcutModifier::control, ShortcutModifier::option, ShortcutModifier::shift,
                                       ShortcutModifier::command};
};

// "control", "option", "shift", "command": the only texts fromRawValue accepts.
QString rawValue(ShortcutModifier modifier);
// The token of stored and normalised texts: "ctrl", "option", "shift", "cmd".
QString displayToken(ShortcutModifier modifier);
// The key's name as Linux desktops print it in shortcuts: "Ctrl", "Alt", "Shift", "Super".
QString keyName(ShortcutModifier modifier);

inline size_t qHash(ShortcutModifier modifier, size_t seed = 0) noexcept
{
    return ::qHash(int(modifier), seed);
}

} // namespace vantory
