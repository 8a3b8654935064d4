/*
 * Wraps the outcome of checking a shortcut text in a two-way variant: the factories fill one side,
 * and the accessors return that side or nothing, so components and reason are never both present.
 */
#include "SettingsCore/Shortcuts/ShortcutValidation.h"

namespace vantory {

ShortcutValidation ShortcutValidation::valid(ShortcutComponents components)
{
    return ShortcutValidation(std::move(components));
}

ShortcutValidation ShortcutValidation::invalid(QString reason)
{
    return ShortcutValidation(std::move(reason));
}

std::optional<ShortcutComponents> ShortcutValidation::components() const
{
    if (const auto* components = std::get_if<ShortcutComponents>(&value_))
        return *components;
    return std::nullopt;
}

std::optional<QString> ShortcutValidation::reason() const
{
    if (const auto* reason = std::get_if<QString>(&value_))
        return *reason;
    return std::nullopt;
}

QString ShortcutValidation::message() const
{
    if (const auto* components = std::get_if<ShortcutComponents>(&value_))
        return QStringLiteral("Registered as ") + components->normalizedDescription();
    // The variant has two alternatives, so failing the test above means it holds the reason.
    return std::get<QString>(value_);
}

} // namespace vantory
