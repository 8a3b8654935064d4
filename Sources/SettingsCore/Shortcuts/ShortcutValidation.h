#pragma once

#include "SettingsCore/Shortcuts/ShortcutComponents.h"

#include <QString>

#include <optional>
#include <variant>

namespace vantory {

// Either the components of a usable shortcut text or the reason, in the user's words, why the
// text cannot be used.
class ShortcutValidation {
public:
    static ShortcutValidation valid(ShortcutComponents components);
    static ShortcutValidation invalid(QString reason);

    bool isValid() const { return std::holds_alternative<ShortcutComponents>(value_); }
    std::optional<ShortcutComponents> components() const;
    std::optional<QString> reason() const;
    // "Registered as cmd+shift+o" when valid, else the reason.
    QString message() const;

    friend bool operator==(const ShortcutValidation&, const ShortcutValidation&) = default;

private:
    explicit ShortcutValidation(std::variant<ShortcutComponents, QString> value) : value_(std::move(value)) { }

    std::variant<ShortcutComponents, QString> value_;
};

} // namespace vantory
