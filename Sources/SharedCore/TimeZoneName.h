#pragma once

#include <QStringView>
#include <QTimeZone>

#include <optional>

// Zones named by their identifier in the time-zone database ("Europe/Berlin"), for names that come
// from a file (the settings). Qt's loader opens a name as a path below its zone folder and reads
// anything else as a POSIX rule string ("EST5EDT,M3.2.0,M11.1.0") or an offset ("UTC+05:00"), so
// only plain database names that name a zone file of the system get through.
namespace vantory::TimeZoneName {

// Where Qt reads zone files on this system.
inline constexpr QStringView systemZoneInfoFolder = u"/usr/share/zoneinfo";
// Longer than any zone-database name (the longest are under 40 characters).
inline constexpr qsizetype maxLength = 64;

// ASCII letters, digits, "_", "+", "-" and "/" only; "/"-separated segments that are neither
// empty, "." nor ".."; 1 to `maxLength` characters.
bool hasNameSyntax(QStringView name);

// Whether `folder`/`name` is a regular file once links are followed, and still inside `folder`
// (the folder holds links such as "localtime" that point elsewhere). `canonicalFolder` is the
// folder's canonical path, for callers that ask about many names.
bool isZoneInfoFile(QStringView name, QStringView folder);
bool isZoneInfoFile(QStringView name, QStringView folder, const QString& canonicalFolder);

// The zone of that database name, when the name is plain (ASCII letters, digits, "_", "+", "-"
// and "/"-separated segments that are neither empty, "." nor "..", at most 64 characters), names a
// regular file inside the zone folder (links only within it) and Qt can read it.
std::optional<QTimeZone> databaseZone(QStringView name);

} // namespace vantory::TimeZoneName
