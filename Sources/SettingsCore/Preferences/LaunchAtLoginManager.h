#pragma once

#include "SettingsCore/Preferences/LaunchAtLoginAction.h"
#include "SettingsCore/Preferences/LaunchAtLoginStatus.h"

#include <QString>

#include <optional>

// The application's login item: its XDG autostart entry (AutostartEntry::filePath()), written
// when registered and removed when unregistered. Calls are synchronous file operations on the
// caller's thread.
namespace vantory::LaunchAtLoginManager {

struct Outcome {
    // The status after the call; after a failure, as read afresh.
    LaunchAtLoginStatus status = LaunchAtLoginStatus::disabled;
    // Why the change failed, in the user's words; nothing when it was made.
    std::optional<QString> failure;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The running program's own file, links resolved; nothing when it cannot be found (removed or
// replaced since it started), in which case an entry could start nothing.
std::optional<QString> currentProgramPath();

// The item as the session sees it now: enabled when the entry is present and not switched off,
// disabled when there is none, not found when the program cannot be located.
LaunchAtLoginStatus status(const std::optional<QString>& programPath = currentProgramPath());

// Registers (writes the entry for the program, replacing any switched-off one) or unregisters
// (removes it). A failure leaves the file as it was.
Outcome perform(LaunchAtLoginAction action, const std::optional<QString>& programPath = currentProgramPath());

} // namespace vantory::LaunchAtLoginManager
