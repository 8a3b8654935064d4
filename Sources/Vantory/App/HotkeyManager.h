#pragma once

#include "SettingsCore/Record/ShortcutSettings.h"
#include "SettingsCore/Shortcuts/HotkeyAction.h"
#include "SettingsCore/Shortcuts/HotkeyGrabbing.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrations.h"

#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <optional>

namespace vantory {

class HotkeyRegistrationModel;
class SettingsStore;

// Turns the shortcut texts of the settings into global hot keys through a HotkeyGrabbing, keeps
// them in step with the settings, gives them all back while a shortcut recorder records (the
// model's recorder count), and runs the action of a pressed hot key. Which action owns which
// shortcut and what a status reads are HotkeyRegistrations' decisions; the statuses reach the
// preferences window through the shared model. GUI thread only.
class HotkeyManager : public QObject {
    Q_OBJECT

public:
    using Actions = QMap<HotkeyAction, std::function<void()>>;

    // The store, the model and the grabber must outlive the manager.
    HotkeyManager(SettingsStore& settingsStore, HotkeyRegistrationModel& model, HotkeyGrabbing& grabber,
                  Actions actions, QObject* parent = nullptr);
    // Gives nothing back (stop() does) but stops listening to the grabber.
    ~HotkeyManager() override;

    // Takes the hot keys of the current settings (none while a recorder records) and follows the
    // settings and the recorders from then on. Does nothing when started already.
    void start();
    // Stops following, gives back every hot key and publishes the statuses (all unset).
    void stop();
    bool isStarted() const { return bool(settingsSubscription_); }
    // Brings the hot keys in line with these texts (a refused one is tried again) and publishes
    // the statuses when they changed. Does nothing while a recorder records.
    void sync(const ShortcutSettings& shortcuts);

    const HotkeyRegistrations& registrations() const { return registrations_; }

private:
    void setSuspended(bool suspended);
    // The two operations HotkeyRegistrations calls back.
    HotkeyRegistrations::RegisterHotkey registerCallback();
    HotkeyRegistrations::UnregisterHotkey unregisterCallback();
    std::optional<HotkeyRegistrationFailure> registerHotkey(HotkeyAction action, const ShortcutComponents& shortcut);
    void unregisterHotkey(HotkeyAction action);
    void installPressHandler();
    void handlePress(const ShortcutIdentity& shortcut);
    void publish();

    SettingsStore& settingsStore_;
    HotkeyRegistrationModel& model_;
    HotkeyGrabbing& grabber_;
    const Actions actions_;
    bool pressHandlerInstalled_ = false;
    // The hot keys held now: an action is here exactly while its shortcut is grabbed.
    QHash<HotkeyAction, ShortcutIdentity> hotkeysByAction_;
    HotkeyRegistrations registrations_;
    QMetaObject::Connection settingsSubscription_;
    QMetaObject::Connection recordingSubscription_;
    // The last values the subscriptions passed on: repeats are dropped.
    ShortcutSettings lastShortcuts_;
    bool lastRecording_ = false;
};

} // namespace vantory
