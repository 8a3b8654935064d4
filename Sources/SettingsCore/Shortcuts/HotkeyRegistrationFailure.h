#pragma once

#include "SettingsCore/Shortcuts/HotkeyAction.h"

#include <optional>

namespace vantory {

// Why a valid shortcut is not registered: an earlier action holds the same shortcut, or the
// system refused it (another program grabbed it, or the key cannot be grabbed).
class HotkeyRegistrationFailure {
public:
    static HotkeyRegistrationFailure duplicate(HotkeyAction owner) { return HotkeyRegistrationFailure(owner); }
    static HotkeyRegistrationFailure unavailable() { return HotkeyRegistrationFailure(std::nullopt); }

    bool isUnavailable() const { return !owner_; }
    // The earlier action that holds the shortcut, for a duplicate.
    std::optional<HotkeyAction> duplicateOf() const { return owner_; }

    friend bool operator==(const HotkeyRegistrationFailure&, const HotkeyRegistrationFailure&) = default;

private:
    explicit HotkeyRegistrationFailure(std::optional<HotkeyAction> owner) : owner_(owner) { }

    std::optional<HotkeyAction> owner_;
};

} // namespace vantory
