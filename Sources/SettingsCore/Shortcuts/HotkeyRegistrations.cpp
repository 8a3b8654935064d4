/*
 * Works out which action may own each shortcut and moves the system's registrations to match,
 * through the callbacks passed in. A sync first computes the targets, then releases what is
 * outdated, then registers what is new. Suspending releases the keys but keeps the statuses, so
 * resuming has to start from a fresh value.
 */
#include "SettingsCore/Shortcuts/HotkeyRegistrations.h"

#include "SettingsCore/Shortcuts/ShortcutIdentity.h"
#include "SettingsCore/Shortcuts/ShortcutSyntax.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace vantory {

HotkeyRegistrations::HotkeyRegistrations()
{
    for (HotkeyAction action : allCases<HotkeyAction>())
        statuses_.insert(action, HotkeyRegistrationStatus::unset());
}

bool HotkeyRegistrations::sessionRefusesGlobalShortcuts() const
{
    // Either source is enough: the flag set from outside, or one status whose refusal named the
    // session.
    return sessionRefusesGlobalShortcuts_
           || std::any_of(statuses_.cbegin(), statuses_.cend(), [](const HotkeyRegistrationStatus& status) {
                  return status.failure() && status.failure()->isSessionWithoutGlobalShortcuts();
              });
}

QMap<HotkeyAction, std::optional<HotkeyRegistrations::Target>> HotkeyRegistrations::targets(
    const ShortcutSettings& shortcuts)
{
    // Maps each shortcut to the first action that asked for it; the loop's case order decides who
    // wins.
    QHash<ShortcutIdentity, HotkeyAction> owners;
    QMap<HotkeyAction, std::optional<Target>> result;
    for (HotkeyAction action : allCases<HotkeyAction>()) {
        auto components = ShortcutSyntax::parse(shortcut(action, shortcuts));
        if (!components) {
            result.insert(action, std::nullopt);
            continue;
        }
        // Looking up the identity rather than the text makes "ctrl+shift+k" and "shift+ctrl+k"
        // count as the same shortcut.
        const ShortcutIdentity identity = ShortcutIdentity::of(*components);
        const auto owner = owners.constFind(identity);
        if (owner != owners.constEnd()) {
            // The owner stays the first action, so if three actions share a shortcut, the second
            // and third both name the first.
            result.insert(action, Target{std::move(*components), *owner});
        } else {
            owners.insert(identity, action);
            result.insert(action, Target{std::move(*components), std::nullopt});
        }
    }
    return result;
}

void HotkeyRegistrations::sync(const ShortcutSettings& shortcuts, const RegisterHotkey& registerHotkey,
                               const UnregisterHotkey& unregisterHotkey)
{
    if (isSuspended_)
        return;

    const auto wanted = targets(shortcuts);
    // Registrations wait here until the loop has finished releasing. If two actions swap Ctrl+J
    // and Ctrl+K, both keys are free before either is grabbed again.
    QList<std::pair<HotkeyAction, ShortcutComponents>> queue;
    for (HotkeyAction action : allCases<HotkeyAction>()) {
        const HotkeyRegistrationStatus current = status(action);
        const std::optional<Target> target = wanted.value(action);
        if (!target) {
            if (current.isRegistered())
                unregisterHotkey(action);
            statuses_.insert(action, HotkeyRegistrationStatus::unset());
        } else if (target->owner) {
            // The action may have held this shortcut until an earlier action was given the same
            // one; it must let go so that the earlier one can take it.
            if (current.isRegistered())
                unregisterHotkey(action);
            statuses_.insert(action, HotkeyRegistrationStatus::failed(
                                         target->components, HotkeyRegistrationFailure::duplicate(*target->owner)));
        } else if (current.isRegistered()) {
            // Same keys: keep the grab and the components it was made with, even if the text
            // now names the modifiers in another order.
            if (ShortcutIdentity::of(*current.shortcut()) == ShortcutIdentity::of(target->components))
                continue;
            unregisterHotkey(action);
            queue.append({action, target->components});
        } else {
            // Covers unset and failed statuses alike, which is why a refused shortcut is tried
            // again on each sync.
            queue.append({action, target->components});
        }
    }

    for (const auto& [action, components] : queue) {
        // An empty result means success; a refusal is stored with the components so the shortcut
        // can still be shown.
        const std::optional<HotkeyRegistrationFailure> refusal = registerHotkey(action, components);
        statuses_.insert(action, refusal ? HotkeyRegistrationStatus::failed(components, *refusal)
                                         : HotkeyRegistrationStatus::registered(components));
    }
}

void HotkeyRegistrations::suspend(const UnregisterHotkey& unregisterHotkey)
{
    if (isSuspended_)
        return;
    // The statuses still say registered afterwards, so the flag must be set to keep sync from
    // trusting them.
    unregisterRegistered(unregisterHotkey);
    isSuspended_ = true;
}

void HotkeyRegistrations::resume(const ShortcutSettings& shortcuts, const RegisterHotkey& registerHotkey,
                                 const UnregisterHotkey& unregisterHotkey)
{
    // Without this reset, sync would find unchanged shortcuts marked as registered and skip
    // grabbing them, though suspend has released them.
    if (isSuspended_)
        *this = HotkeyRegistrations();
    sync(shortcuts, registerHotkey, unregisterHotkey);
}

void HotkeyRegistrations::unregisterAll(const UnregisterHotkey& unregisterHotkey)
{
    // While suspended the grabs are gone already.
    if (!isSuspended_)
        unregisterRegistered(unregisterHotkey);
    *this = HotkeyRegistrations();
}

void HotkeyRegistrations::unregisterRegistered(const UnregisterHotkey& unregisterHotkey) const
{
    for (HotkeyAction action : allCases<HotkeyAction>()) {
        if (status(action).isRegistered())
            unregisterHotkey(action);
    }
}

} // namespace vantory
