#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vantory::DesktopFileIds {

// The desktop-file ids under which the application of a bundle identifier (a meeting platform's
// own app, or a browser of the open behaviours) may be installed: distribution package first,
// then Flatpak. Empty for applications without a Linux build (Safari, FaceTime, …) and for
// identifiers the table does not know.
QStringList forBundleIdentifier(const QString& bundleIdentifier);

// For a platform's own application: the platform's first URL scheme, whose default handler
// stands in for the app when none of its desktop-file ids is installed. Nothing for browsers.
std::optional<QString> standInScheme(const QString& bundleIdentifier);

} // namespace vantory::DesktopFileIds
