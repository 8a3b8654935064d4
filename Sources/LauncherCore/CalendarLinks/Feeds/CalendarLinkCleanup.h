#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCacheCleaning.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"
#include "LauncherCore/CalendarLinks/Feeds/KeychainWriteRegistry.h"
#include "SharedCore/Uuid.h"

#include <QCoro/QCoroTask>

#include <QFuture>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vantory {

class SettingsStore;

// Removes the traces of calendar links that the settings no longer keep: their keyring items and
// the feed store's cached files. It reconciles rather than following removals: a pass lists the
// links with a keyring item and those the feed store knows, and removes every one not kept.
//
// Everything here runs on the GUI thread; keyring calls run on a worker thread, one at a time,
// while the pass waits. Passes of one feed store never overlap: at most one runs and one waits,
// and the waiting one serves the newest request. A pass decides from the settings as stored: before
// each deletion the settings store takes up a record changed outside it (put back, replaced,
// removed), and nothing is deleted while the stored settings cannot be reached or failed to load,
// nor while defaults stand in for a record that is not stored (a first launch, a file moved away)
// until the user changes a setting, nor for a link whose keyring write is registered. A pass that
// removed something says in the log what it removed, and of how many links.
namespace CalendarLinkCleanup {

// Gives the links to keep; called on the GUI thread while a pass runs, each time it is needed.
using KeepFunction = std::function<QSet<Uuid>()>;
using LogFunction = std::function<void(const QString&)>;
// Writes the settings; gives the reason in the user's words when that failed.
using SaveBody = std::function<std::optional<QString>()>;

struct SaveResult {
    // The body's failure; then no pass was requested.
    std::optional<QString> error;
    // Ends when the pass that serves this request has ended (at once when it was skipped).
    QFuture<void> pass;
};

// A pass touches the feed store only while it lives; the secret store is held by the passes.
// `reconcile` and `reconcileSaved` look at the stored settings first and take up a record changed
// outside (a repaired file put back), so that the record as stored decides whether a pass is
// requested at all.

// Runs `body`; when it succeeded, requests a pass as `reconcile` does, without a look of its own
// right after the body's write.
SaveResult save(KeepFunction keep, std::shared_ptr<CalendarLinkSecretStoring> secrets, CalendarLinkCacheCleaning& store,
                SettingsStore& settingsStore, LogFunction log, const SaveBody& body);
// Requests a pass; the future ends at once when the stored settings cannot be reached or read.
QFuture<void> reconcile(KeepFunction keep, std::shared_ptr<CalendarLinkSecretStoring> secrets,
                        CalendarLinkCacheCleaning& store, SettingsStore& settingsStore, LogFunction log);
// Requests a pass that keeps the links of the settings store's current record, read when the pass
// runs; nothing when the stored settings cannot be reached or read.
std::optional<QFuture<void>> reconcileSaved(SettingsStore& settingsStore,
                                            std::shared_ptr<CalendarLinkSecretStoring> secrets,
                                            CalendarLinkCacheCleaning& store, LogFunction log);

// The feed store is being destroyed: the passes requested for it end without touching it. Called
// by the store's destructor (CalendarLinkCacheCleaning's), so that a pass waiting for its turn of
// the event loop when the application quits never reaches a store that is gone.
void forgetFeedStore(const CalendarLinkCacheCleaning& store);
// The application is quitting: the passes requested for the store end without another step (no
// look at the settings, no listing, no deletion), and later requests end at once, until the store
// is destroyed. What a pass left undone is done at the next launch.
void stop(const CalendarLinkCacheCleaning& store);

// Around every keyring write of the settings sheet: started before `setURL`, ended once the
// settings naming the link were saved, or storing or saving failed.
QCoro::Task<> keychainWriteStarted(Uuid id);
void keychainWriteEnded(const Uuid& id);

// The process's one write registry.
KeychainWriteRegistry& registry();

// "1 calendar link", "2 calendar links": how the clean-up's log and the settings' notice count the
// links whose traces are left.
QString linkCount(qsizetype count);

// Writes each message at error level in the "CalendarLinks" category.
void defaultLog(const QString& message);

} // namespace CalendarLinkCleanup
} // namespace vantory
