#pragma once

#include "SharedCore/TimeZoneName.h"

#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

// The only way a zone name from a feed becomes a QTimeZone. Qt's loader opens the name as a path
// below its zone folder and reads anything else as a POSIX rule string, so a feed could point it
// at any file or make up a zone; only plain zone-database names that name a zone file, and Qt's
// "UTC±hh:mm" names, get through.
namespace vantory::ICSZoneIdentifier {

// Where Qt reads zone files on this system; zone names are checked against this folder.
inline constexpr QStringView systemZoneInfoFolder = TimeZoneName::systemZoneInfoFolder;
inline constexpr qsizetype maxLength = TimeZoneName::maxLength;

// The name and zone-file checks are the settings' own (TimeZoneName).
using TimeZoneName::hasNameSyntax;
using TimeZoneName::isZoneInfoFile;

// Names whose answer for the system folder is kept for the life of the process.
inline constexpr qsizetype maxCachedNames = 4096;

// `isZoneInfoFile` for the system folder, each name's answer worked out once per process (up to
// `maxCachedNames` names). Installing zone data while the application runs is not seen until it
// restarts, as with Qt's own zone cache.
bool isSystemZoneFile(QStringView name);

// "UTC+hh:mm" or "UTC-hh:mm" with hh up to 14 and mm up to 59, as seconds east of UTC.
std::optional<int> utcOffsetId(QStringView name);

// The platform zone of that name when it passes the checks above (against the system folder,
// the one Qt reads) and Qt can read it.
std::optional<QTimeZone> platformZone(QStringView name);

} // namespace vantory::ICSZoneIdentifier
