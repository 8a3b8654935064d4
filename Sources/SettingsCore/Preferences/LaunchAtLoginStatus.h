#pragma once

#include "SettingsCore/Preferences/LaunchAtLoginAction.h"

#include <QString>

#include <optional>

namespace vantory {

// The application's login item as the system sees it. Here the item is the XDG autostart entry;
// requiresApproval belongs to systems that ask the user to allow login items, and never comes
// out of launchAtLoginStatus.
enum class LaunchAtLoginStatus { enabled, requiresApproval, disabled, notFound };

// The status from the autostart entry's text (nothing when there is no entry file) and whether
// the application's own executable can be located: an entry that points at nothing cannot start.
LaunchAtLoginStatus launchAtLoginStatus(const std::optional<QString>& autostartEntryText, bool executableFound);

// Where the switch stands: on for enabled and requiresApproval.
bool isOn(LaunchAtLoginStatus status);
// The line under the switch, when the status needs one.
std::optional<QString> explanation(LaunchAtLoginStatus status);
// The call a flip of the switch to `switchedOn` needs; nothing when the status already matches.
std::optional<LaunchAtLoginAction> action(LaunchAtLoginStatus status, bool switchedOn);

} // namespace vantory
