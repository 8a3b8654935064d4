#pragma once

#include "SettingsCore/Shortcuts/ShortcutComponents.h"
#include "SettingsCore/Shortcuts/ShortcutModifier.h"
#include "SettingsCore/Shortcuts/ShortcutValidation.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>

namespace vantory::ShortcutSyntax {

// The text form of a global shortcut: modifiers and then the key, joined with "+", such as
// "cmd+shift+o". Reading is lenient (any case, spaces around parts, "alt"/"opt"/"command"/"control"
// aliases, the symbols ⌘⇧⌥⌃); writing always uses the canonical form of storedText. The tables
// behind these functions are built once, safely even when first uses race.

// The 47 keys that can carry a shortcut: "a"-"z", "0"-"9" and - = [ ] \ ; ' , . / `
const QSet<QString>& validKeys();

// A shortcut needs a modifier besides Shift, or it would swallow ordinary typing.
template <typename Modifiers> bool canCarryShortcut(const Modifiers& modifiers)
{
    return std::any_of(std::begin(modifiers), std::end(modifiers),
                       [](ShortcutModifier modifier) { return modifier != ShortcutModifier::shift; });
}

// The components of a usable text, or nothing (also for the empty text, which means no shortcut).
std::optional<ShortcutComponents> parse(QStringView text);
// As parse, but an unusable text gives the first reason that applies, in the user's words.
ShortcutValidation validate(QStringView text);

// The canonical text the recorder writes ("cmd", "ctrl", "option", "shift" in that order, then the
// lower-case key), or nothing when the modifiers cannot carry a shortcut or the key is not valid.
std::optional<QString> storedText(const QSet<ShortcutModifier>& modifiers, QStringView key);

// The key caps as Linux desktops print a shortcut: the names of the modifiers held (Super, Ctrl, Alt,
// Shift, in that order), then the key label (the key cap of the current layout) when it is not
// blank, else the key in upper case, joined by "+": "cmd+shift+o" shows as Super+Shift+O.
QString displaySymbols(const ShortcutComponents& components, const std::optional<QString>& keyLabel = std::nullopt);
// The key-cap form of a text, or nothing when the text does not parse.
std::optional<QString> displaySymbols(QStringView text);

} // namespace vantory::ShortcutSyntax
