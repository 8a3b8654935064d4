#pragma once

#include <QMap>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace vantory::ShortcutKeySyms {

// The X11 keysym of each valid key name: what a key grab looks up in the current keyboard
// mapping, and what a key press on the unshifted level of the layout reports.

// Exact lookup: key names are lower case, so "O" finds nothing.
std::optional<quint32> keySym(QStringView key);
std::optional<QString> key(quint32 keySym);

// Every key name with its keysym.
const QMap<QString, quint32>& table();

} // namespace vantory::ShortcutKeySyms
