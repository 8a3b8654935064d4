#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The eight colours the calendar settings offer, in the order the colour popup shows them.
namespace vantory::CalendarColorPalette {

// "#34C759" (Green) first; upper-case hex texts.
const QStringList& colors();

// The first palette colour whose text is not among `avoiding` (compared without case, nothing else
// normalised: a text without "#" matches nothing); the first colour when all are taken.
QString nextColor(const QSet<QString>& avoiding);

// The English name of a palette colour ("Blue"), looked up without case; nothing for other texts.
std::optional<QString> name(QStringView hex);

} // namespace vantory::CalendarColorPalette
