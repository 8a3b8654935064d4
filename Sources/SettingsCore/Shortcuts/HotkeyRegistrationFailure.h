#pragma once

#include "SettingsCore/Shortcuts/HotkeyAction.h"

#include <optional>

namespace vantory {

// Why a valid shortcut is not registered: an earlier action holds the same shortcut, the system
// refused it (another program grabbed it, or the key cannot be grabbed), or the desktop session
// gives no application global keys at all (a Wayland session), whatever the shortcut.
class HotkeyRegistrationFailure {
public:
    static HotkeyRegistrationFailure duplicate(HotkeyAction owner) { return {Kind::duplicate, owner}; }
    static HotkeyRegistrationFailure unavailable() { return {Kind::unavailable, std::nullopt}; }
    static HotkeyRegistrationFailure sessionWithoutGlobalShortcuts()
    {
        return {Kind::sessionWithoutGlobalShortcuts, std::nullopt};
    }

    bool isUnavailable() const { return kind_ == Kind::unavailable; }
    bool isSessionWithoutGlobalShortcuts() const { return kind_ == Kind::sessionWithoutGlobalShortcuts; }
    // The earlier action that holds the shortcut, for a duplicate.
    std::optional<HotkeyAction> duplicateOf() const { return owner_; }

    friend bool operator==(const HotkeyRegistrationFailure&, const HotkeyRegistrationFailure&) = default;

private:
    enum class Kind { duplicate, unavailable, sessionWithoutGlobalShortcuts };

    HotkeyRegistrationFailure(Kind kind, std::optional<HotkeyAction> owner) : kind_(kind), owner_(owner) { }

    Kind kind_;
    std::optional<HotkeyAction> owner_;
};

} // namespace vantory
