/*
 * Binds the preferences controller's hooks to GIO's app lookup and to the login item manager, each
 * of them asked afresh whenever its hook runs.
 */
#include "Vantory/Preferences/DesktopPreferencesHooks.h"

#include "LauncherCore/Launching/MeetingAppAvailability.h"
#include "Platform/Gio/GioWorkspace.h"
#include "SettingsCore/Preferences/LaunchAtLoginManager.h"

namespace vantory {

PreferencesController::SystemHooks desktopPreferencesHooks()
{
    PreferencesController::SystemHooks hooks;
    hooks.installedNativeBundleIDs = [] {
        return MeetingAppAvailability::installedNativeBundleIDs(&GioWorkspace::isInstalled);
    };
    hooks.readLaunchAtLoginStatus = [] { return LaunchAtLoginManager::status(); };
    hooks.performLaunchAtLogin = [](LaunchAtLoginAction action) -> std::variant<LaunchAtLoginStatus, QString> {
        const LaunchAtLoginManager::Outcome outcome = LaunchAtLoginManager::perform(action);
        // The variant holds one side only: a failure wins, and the status that came with it is
        // dropped.
        if (outcome.failure)
            return *outcome.failure;
        return outcome.status;
    };
    return hooks;
}

} // namespace vantory
