#pragma once

#include "SettingsCore/Shortcuts/HotkeyRegistrationFailure.h"
#include "SettingsCore/Shortcuts/ShortcutComponents.h"

#include <QString>

#include <optional>

namespace vantory {

// One action's registration: registered with its components, failed (a valid shortcut that is not
// registered, and why), or unset (no valid shortcut, or not synchronised yet).
class HotkeyRegistrationStatus {
public:
    enum class Kind { registered, failed, unset };

    HotkeyRegistrationStatus() = default; // unset
    static HotkeyRegistrationStatus registered(ShortcutComponents components);
    static HotkeyRegistrationStatus failed(ShortcutComponents components, HotkeyRegistrationFailure failure);
    static HotkeyRegistrationStatus unset() { return {}; }

    Kind kind() const { return kind_; }
    bool isRegistered() const { return kind_ == Kind::registered; }
    // The components of registered and failed; nothing for unset.
    std::optional<ShortcutComponents> shortcut() const;
    std::optional<HotkeyRegistrationFailure> failure() const { return failure_; }
    // What the preferences window shows under the shortcut field, for failed only.
    std::optional<QString> problemMessage() const;

    friend bool operator==(const HotkeyRegistrationStatus&, const HotkeyRegistrationStatus&) = default;

private:
    Kind kind_ = Kind::unset;
    ShortcutComponents components_;
    std::optional<HotkeyRegistrationFailure> failure_;
};

} // namespace vantory
