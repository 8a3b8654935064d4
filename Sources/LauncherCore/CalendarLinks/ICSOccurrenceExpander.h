#pragma once

#include <QString>
#include <QStringView>

namespace vantory::ICSOccurrenceExpander {

// The log form of a UID or TZID from a feed: the first four bytes of the SHA-256 of its UTF-8
// bytes as eight lower-case hexadecimal digits. Warnings show "UID #" or "TZID #" and this, never
// the identifier itself.
QString redactedUID(QStringView uid);

} // namespace vantory::ICSOccurrenceExpander
