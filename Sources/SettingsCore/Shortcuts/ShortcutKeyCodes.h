#pragma once

#include <QMap>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace vantory::ShortcutKeyCodes {

// The virtual key codes of the ANSI keyboard that the shortcut recorder speaks in, one for each
// valid key name. The recorder translates a key press into these codes, so that recording follows
// one set of rules whatever the window system.

inline constexpr quint16 escapeKeyCode = 53;
inline constexpr quint16 deleteKeyCode = 51;
inline constexpr quint16 forwardDeleteKeyCode = 117;

// Exact lookup: key names are lower case, so "O" finds nothing.
std::optional<quint16> keyCode(QStringView key);
std::optional<QString> key(quint16 keyCode);

// Every key name with its code.
const QMap<QString, quint16>& table();

} // namespace vantory::ShortcutKeyCodes
