#pragma once

#include "LauncherCore/Launching/PlatformChoice.h"
#include "LauncherCore/Links/MeetingPlatform.h"
#include "SettingsCore/Record/MeetingAppSettings.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// How the per-platform open behaviour of the settings relates to the meeting apps installed on this
// computer. Pure but for the look-up of installed apps, which the caller hands in.
namespace vantory::MeetingAppAvailability {

// Whether an application with this bundle identifier is installed (GioWorkspace::isInstalled in the
// application); nothing when the look-up could not tell (the folders it reads are unreadable).
using ApplicationLookup = std::function<std::optional<bool>(const QString& bundleIdentifier)>;

// The native-app bundle identifiers of the platform table that the look-up finds; nothing when any
// look-up could not tell, so that an app that may well be there is never taken for missing.
std::optional<QSet<QString>> installedNativeBundleIDs(const ApplicationLookup& isInstalled);

// One of the platform's native bundle identifiers is installed; never for a platform without one.
bool hasInstalledNativeApp(MeetingPlatform platform, const QSet<QString>& installedNativeBundleIDs);

// The platforms the joining pane lists first, in the table's order: those whose app is installed and
// those with an entry of their own (`unknown` only through an entry).
QList<MeetingPlatform> prominentPlatforms(const MeetingAppSettings& settings,
                                          const QSet<QString>& installedNativeBundleIDs);

// The choice a platform's picker shows: its entry; else its app when installed; else the default.
PlatformChoice platformChoice(const MeetingAppSettings& settings, MeetingPlatform platform,
                              const QSet<QString>& installedNativeBundleIDs);
// A choice made in the picker: following the default forgets the entry and the user's mark; a
// behaviour becomes the entry, marked as the user's.
void choose(MeetingAppSettings& settings, MeetingPlatform platform, const PlatformChoice& choice);

// The section rebuilt against the installed apps: a platform whose app is installed opens in it
// unless the user chose otherwise, a choice of an app that is gone is forgotten, a native-app
// default becomes the default browser, and a browser that most unconfigured platforms share is
// adopted as the default. The two create-meeting fields pass unchanged.
MeetingAppSettings normalizedSettings(const MeetingAppSettings& settings,
                                      const QSet<QString>& installedNativeBundleIDs);

} // namespace vantory::MeetingAppAvailability
