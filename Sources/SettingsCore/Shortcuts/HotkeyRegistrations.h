#pragma once

#include "SettingsCore/Record/ShortcutSettings.h"
#include "SettingsCore/Shortcuts/HotkeyAction.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationStatus.h"
#include "SettingsCore/Shortcuts/ShortcutComponents.h"

#include <QMap>

#include <functional>
#include <optional>

namespace vantory {

// Which global hot keys are registered with the system, kept in step with the settings. The
// system itself is reached only through the two operations each call receives, which are called
// synchronously during that call:
//  - register: grab the action's shortcut; nothing when it is now registered, else why it was
//    refused (unavailable, or a session without global shortcuts);
//  - unregister: release the action's hot key; called only for registered actions.
class HotkeyRegistrations {
public:
    using RegisterHotkey =
        std::function<std::optional<HotkeyRegistrationFailure>(HotkeyAction, const ShortcutComponents&)>;
    using UnregisterHotkey = std::function<void(HotkeyAction)>;

    // What an action's text asks for: its components, and the earlier action that already owns
    // the same shortcut (nothing when the action owns it itself).
    struct Target {
        ShortcutComponents components;
        std::optional<HotkeyAction> owner;

        friend bool operator==(const Target&, const Target&) = default;
    };

    // Every action unset, not suspended.
    HotkeyRegistrations();

    const QMap<HotkeyAction, HotkeyRegistrationStatus>& statuses() const { return statuses_; }
    HotkeyRegistrationStatus status(HotkeyAction action) const { return statuses_.value(action); }
    // True between suspend and the next resume or unregisterAll.
    bool isSuspended() const { return isSuspended_; }
    // True where the session gives no application global keys (a Wayland session, no X server):
    // as the one who grabs the keys knows it, also with no shortcut set, or as a refusal of one
    // shortcut tells, since what holds for one then holds for every one.
    bool sessionRefusesGlobalShortcuts() const;
    void setSessionRefusesGlobalShortcuts(bool refuses) { sessionRefusesGlobalShortcuts_ = refuses; }

    // One entry per action; nothing where the text does not parse.
    static QMap<HotkeyAction, std::optional<Target>> targets(const ShortcutSettings& shortcuts);

    // Brings the registrations in line with the settings. Every unregistration happens before any
    // registration, so two actions can swap shortcuts in one call; a shortcut the system refused is
    // tried again on every call. Does nothing while suspended.
    void sync(const ShortcutSettings& shortcuts, const RegisterHotkey& registerHotkey,
              const UnregisterHotkey& unregisterHotkey);
    // Releases every hot key while a shortcut is being recorded, so the recorder sees the keys.
    // The statuses stay, so the window keeps showing the shortcuts.
    void suspend(const UnregisterHotkey& unregisterHotkey);
    // Ends a suspension (starting again from unset, since nothing is registered) and syncs.
    void resume(const ShortcutSettings& shortcuts, const RegisterHotkey& registerHotkey,
                const UnregisterHotkey& unregisterHotkey);
    // Releases everything at quit and returns to the initial value.
    void unregisterAll(const UnregisterHotkey& unregisterHotkey);

    friend bool operator==(const HotkeyRegistrations&, const HotkeyRegistrations&) = default;

private:
    void unregisterRegistered(const UnregisterHotkey& unregisterHotkey) const;

    QMap<HotkeyAction, HotkeyRegistrationStatus> statuses_;
    bool isSuspended_ = false;
    bool sessionRefusesGlobalShortcuts_ = false;
};

} // namespace vantory
