#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vantory::X11KeyPositions {

// Shortcut keys name places on the keyboard, as printed on a US keyboard: the shortcut "cmd+q"
// is the key right of Tab, which prints A on a French layout. Each valid key name maps to the XKB
// name of that place ("AD01"), which every keymap of an X server defines whatever the layout.

// Exact lookup: key names are lower case, so "Q" finds nothing.
std::optional<QString> xkbKeyName(QStringView key);
// The shortcut key at an XKB place; nothing for places no shortcut can use.
std::optional<QString> key(QStringView xkbKeyName);

} // namespace vantory::X11KeyPositions
