/*
 * Builds the registered and failed forms of a status and turns a failure into the message for the
 * user. The factories keep kind, components and failure consistent, so the readers can rely on any
 * one of them.
 */
#include "SettingsCore/Shortcuts/HotkeyRegistrationStatus.h"

namespace vantory {

HotkeyRegistrationStatus HotkeyRegistrationStatus::registered(ShortcutComponents components)
{
    HotkeyRegistrationStatus status;
    status.kind_ = Kind::registered;
    status.components_ = std::move(components);
    return status;
}

HotkeyRegistrationStatus HotkeyRegistrationStatus::failed(ShortcutComponents components,
                                                          HotkeyRegistrationFailure failure)
{
    HotkeyRegistrationStatus status;
    status.kind_ = Kind::failed;
    status.components_ = std::move(components);
    status.failure_ = failure;
    return status;
}

std::optional<ShortcutComponents> HotkeyRegistrationStatus::shortcut() const
{
    // An unset status still has a default components_ value, which must not pass for a real
    // shortcut.
    if (kind_ == Kind::unset)
        return std::nullopt;
    return components_;
}

std::optional<QString> HotkeyRegistrationStatus::problemMessage() const
{
    // Only failed() fills failure_, so registered and unset statuses have no message.
    if (!failure_)
        return std::nullopt;
    // Only a duplicate failure carries an owner, so its presence identifies that kind.
    if (const auto owner = failure_->duplicateOf())
        return QStringLiteral("Shortcut unavailable: already used by \u201C") + displayName(*owner)
               + QStringLiteral("\u201D");
    if (failure_->isSessionWithoutGlobalShortcuts())
        return QStringLiteral("Shortcut unavailable: this desktop session doesn't allow global shortcuts");
    return QStringLiteral("Shortcut unavailable: another app or the system is using it");
}

} // namespace vantory
