#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <span>

namespace vantory {

struct ICSWindowsZoneRow {
    QStringView windowsName;
    QStringView zoneIdentifier;
};

// The Windows zone names that feeds use in TZID ("W. Europe Standard Time"), each with its
// zone-database identifier, in their stored order.
std::span<const ICSWindowsZoneRow> icsWindowsZoneRows();

// The same rows by Windows name (exact, case-sensitive), built once.
const QHash<QString, QString>& icsWindowsZones();

} // namespace vantory
