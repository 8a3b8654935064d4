/*
 * Maps the entry's text and the program's presence to a status, and that status to the switch
 * position, its explanation and the call a flip needs. action compares against isOn, so the switch
 * and the calls agree on what counts as on.
 */
#include "SettingsCore/Preferences/LaunchAtLoginStatus.h"

#include "SettingsCore/Preferences/AutostartEntry.h"

namespace vantory {

LaunchAtLoginStatus launchAtLoginStatus(const std::optional<QString>& autostartEntryText, bool executableFound)
{
    // Tested first, so a missing program gives notFound even when an enabled entry exists.
    if (!executableFound)
        return LaunchAtLoginStatus::notFound;
    if (!autostartEntryText || AutostartEntry::isSwitchedOff(*autostartEntryText))
        return LaunchAtLoginStatus::disabled;
    return LaunchAtLoginStatus::enabled;
}

bool isOn(LaunchAtLoginStatus status)
{
    return status == LaunchAtLoginStatus::enabled || status == LaunchAtLoginStatus::requiresApproval;
}

std::optional<QString> explanation(LaunchAtLoginStatus status)
{
    switch (status) {
    case LaunchAtLoginStatus::requiresApproval:
        return QStringLiteral(
            "On, but needs your approval: allow Vantory in Settings > General > Startup Applications.");
    case LaunchAtLoginStatus::notFound:
        return QStringLiteral("The system can't find Vantory's login item. Reinstall Vantory and try again.");
    case LaunchAtLoginStatus::enabled:
    case LaunchAtLoginStatus::disabled:
        return std::nullopt;
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

std::optional<LaunchAtLoginAction> action(LaunchAtLoginStatus status, bool switchedOn)
{
    // For example, notFound counts as off: switching on yields registerItem, switching off yields
    // nothing.
    if (switchedOn == isOn(status))
        return std::nullopt;
    return switchedOn ? LaunchAtLoginAction::registerItem : LaunchAtLoginAction::unregisterItem;
}

} // namespace vantory
