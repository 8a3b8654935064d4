/*
 * Connects the settings, the recorder state and key presses to the hot keys held through the
 * grabber. Changes arrive as queued calls and reach registrations_, which calls back into
 * registerHotkey() and unregisterHotkey(); these keep hotkeysByAction_ in step with the grabs, and
 * publish() passes the outcome to the model. A press is matched against hotkeysByAction_ and its
 * action is queued. stop() has to run before destruction for the grabs to be given back.
 */
#include "Vantory/App/HotkeyManager.h"

#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "SettingsCore/Shortcuts/ShortcutIdentity.h"
#include "SettingsCore/Storage/SettingsStore.h"

namespace vantory {

HotkeyManager::HotkeyManager(SettingsStore& settingsStore, HotkeyRegistrationModel& model, HotkeyGrabbing& grabber,
                             Actions actions, QObject* parent)
    : QObject(parent),
      settingsStore_(settingsStore),
      model_(model),
      grabber_(grabber),
      actions_(std::move(actions))
{
}

HotkeyManager::~HotkeyManager()
{
    // The handler captures this and the grabber outlives the manager, so a handler left in place
    // would be called on a destroyed object.
    if (pressHandlerInstalled_)
        grabber_.setPressHandler({});
}

void HotkeyManager::start()
{
    if (isStarted())
        return;
    // Installed before the first grab, so that a press of a key just taken already has a receiver.
    if (!pressHandlerInstalled_)
        installPressHandler();
    setSuspended(model_.isRecording());

    // Both subscriptions skip the current value (just applied) and repeated values, and apply each
    // change from the event loop, never inside the code that made it.
    lastRecording_ = model_.isRecording();
    recordingSubscription_ = connect(&model_, &HotkeyRegistrationModel::activeRecorderCountChanged, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                const bool recording = model_.isRecording();
                // The state is read when the queued call runs, not when the count changed. A count
                // going from 1 to 2, or from 1 to 0 and back before the loop runs, therefore
                // changes nothing. stop() may also have run in between.
                if (!isStarted() || recording == lastRecording_)
                    return;
                lastRecording_ = recording;
                setSuspended(recording);
            },
            Qt::QueuedConnection);
    });
    lastShortcuts_ = settingsStore_.settings().shortcuts;
    settingsSubscription_ =
        connect(&settingsStore_, &SettingsStore::settingsChanged, this, [this](const VantorySettings& settings) {
            // The shortcuts are copied into the queued call because the settings reference may no
            // longer be valid when it runs.
            QMetaObject::invokeMethod(
                this,
                [this, shortcuts = settings.shortcuts] {
                    if (!isStarted() || shortcuts == lastShortcuts_)
                        return;
                    lastShortcuts_ = shortcuts;
                    sync(shortcuts);
                },
                Qt::QueuedConnection);
        });
}

void HotkeyManager::stop()
{
    // Clearing the connections also makes isStarted() false, which turns calls still waiting in
    // the event loop into no-ops.
    disconnect(settingsSubscription_);
    disconnect(recordingSubscription_);
    settingsSubscription_ = {};
    recordingSubscription_ = {};
    registrations_.unregisterAll(unregisterCallback());
    model_.setRegistrations(registrations_);
    if (pressHandlerInstalled_) {
        grabber_.setPressHandler({});
        pressHandlerInstalled_ = false;
    }
}

void HotkeyManager::sync(const ShortcutSettings& shortcuts)
{
    registrations_.sync(shortcuts, registerCallback(), unregisterCallback());
    publish();
}

void HotkeyManager::setSuspended(bool suspended)
{
    if (suspended) {
        // Held grabs would swallow the very key presses the recorder is meant to see.
        registrations_.suspend(unregisterCallback());
    } else {
        // Rebuilt from scratch from the settings of now, which may have changed while suspended.
        registrations_.resume(settingsStore_.settings().shortcuts, registerCallback(), unregisterCallback());
    }
    publish();
}

HotkeyRegistrations::RegisterHotkey HotkeyManager::registerCallback()
{
    return [this](HotkeyAction action, const ShortcutComponents& shortcut) { return registerHotkey(action, shortcut); };
}

HotkeyRegistrations::UnregisterHotkey HotkeyManager::unregisterCallback()
{
    return [this](HotkeyAction action) { unregisterHotkey(action); };
}

std::optional<HotkeyRegistrationFailure> HotkeyManager::registerHotkey(HotkeyAction action,
                                                                       const ShortcutComponents& shortcut)
{
    // A grab on a bare key would take that key from every other application, so it is refused
    // without asking the grabber.
    if (shortcut.modifiers.isEmpty())
        return HotkeyRegistrationFailure::unavailable();
    const ShortcutIdentity identity = ShortcutIdentity::of(shortcut);
    if (!grabber_.grab(identity)) {
        // Where no grab is global, no other application is to blame: the rows say so.
        return grabber_.grabsAreGlobal() ? HotkeyRegistrationFailure::unavailable()
                                         : HotkeyRegistrationFailure::sessionWithoutGlobalShortcuts();
    }
    // Recorded only after the grab succeeded, so a refused shortcut never matches a press and is
    // never ungrabbed.
    hotkeysByAction_.insert(action, identity);
    return std::nullopt;
}

void HotkeyManager::unregisterHotkey(HotkeyAction action)
{
    const auto found = hotkeysByAction_.constFind(action);
    if (found == hotkeysByAction_.constEnd())
        return;
    // Copied out first, because erasing the entry invalidates the iterator.
    const ShortcutIdentity identity = *found;
    hotkeysByAction_.erase(found);
    grabber_.ungrab(identity);
}

void HotkeyManager::installPressHandler()
{
    grabber_.setPressHandler([this](const ShortcutIdentity& shortcut) { handlePress(shortcut); });
    pressHandlerInstalled_ = true;
}

void HotkeyManager::handlePress(const ShortcutIdentity& shortcut)
{
    // The hash is keyed by action, so a press is looked up by value; one that matches no held hot
    // key is ignored.
    std::optional<HotkeyAction> pressed;
    for (auto it = hotkeysByAction_.cbegin(); it != hotkeysByAction_.cend(); ++it) {
        if (it.value() == shortcut)
            pressed = it.key();
    }
    if (!pressed)
        return;
    // The action runs after the press has been handled, so it may change the hot keys itself.
    QMetaObject::invokeMethod(
        this,
        [this, action = *pressed] {
            // An action that is missing or holds an empty function does nothing; calling an empty
            // std::function would throw.
            const auto found = actions_.constFind(action);
            if (found != actions_.constEnd() && *found)
                (*found)();
        },
        Qt::QueuedConnection);
}

void HotkeyManager::publish()
{
    // Known of the session itself, so also where no shortcut is set for it to refuse.
    HotkeyRegistrations published = registrations_;
    // The mark is set on the copy, so registrations_ itself stays without it.
    published.setSessionRefusesGlobalShortcuts(!grabber_.grabsAreGlobal());
    // The model announces only real changes.
    model_.setRegistrations(published);
}

} // namespace vantory
