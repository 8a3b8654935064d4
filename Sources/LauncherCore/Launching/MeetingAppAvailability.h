#pragma once

#include "LauncherCore/Links/MeetingPlatform.h"
#include "SettingsCore/Record/MeetingAppSettings.h"

#include <QSet>
#include <QString>

#include <functional>

// How the per-platform open behaviour of the settings relates to the meeting apps installed on this
// computer. Pure but for the look-up of installed apps, which the caller hands in.
namespace vantory::MeetingAppAvailability {

// Whether an application with this bundle identifier is installed (GioWorkspace::findApplication in
// the application).
using ApplicationLookup = std::function<bool(const QString& bundleIdentifier)>;

// The native-app bundle identifiers of the platform table that the look-up finds.
QSet<QString> installedNativeBundleIDs(const ApplicationLookup& isInstalled);

// One of the platform's native bundle identifiers is installed; never for a platform without one.
bool hasInstalledNativeApp(MeetingPlatform platform, const QSet<QString>& installedNativeBundleIDs);

// The section rebuilt against the installed apps: a platform whose app is installed opens in it
// unless the user chose otherwise, a choice of an app that is gone is forgotten, a native-app
// default becomes the default browser, and a browser that most unconfigured platforms share is
// adopted as the default. The two create-meeting fields pass unchanged.
MeetingAppSettings normalizedSettings(const MeetingAppSettings& settings,
                                      const QSet<QString>& installedNativeBundleIDs);

} // namespace vantory::MeetingAppAvailability
