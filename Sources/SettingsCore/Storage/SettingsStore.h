#pragma once

#include "SettingsCore/Record/VantorySettings.h"
#include "SharedCore/KeyValueStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vantory {

// The one owner of the current settings record. It reads the record at creation, and writes every
// change back at once. A stored value it cannot read is never lost: the defaults are used instead,
// the settings stay marked unconfirmed across launches until the user resets them, and the first
// save copies the unreadable value under key + ".undecodable-backup" before replacing it.
//
// A settings folder that cannot be reached at creation (a link to a disk not mounted yet), or a
// settings file that is a link to such a place, is no first launch either: the settings are
// unconfirmed, and whatever is there was never read, so it is never replaced. Writes fail while it
// is out of reach. The first write that finds it back reads it as a launch would and announces
// what it read: an update then applies its change to that record, while a whole record (a save or
// a reset, made on the defaults) is not written. Used on the GUI thread only.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    static constexpr const char16_t* defaultKey = u"vantory.settings.v1";

    // `defaults` must outlive the store. Creation never fails.
    explicit SettingsStore(KeyValueStore& defaults, QString key = QString::fromUtf16(defaultKey),
                           QObject* parent = nullptr);

    const VantorySettings& settings() const { return settings_; }
    // True while the settings in use are defaults standing in for a record that could not be
    // read; whoever deletes data belonging to the record (calendar links) must wait.
    bool loadFailedToDecode() const { return loadFailedToDecode_; }

    // Each writes the record and then announces it. On failure they return the reason in the
    // user's words and change nothing, in memory or on disk.
    [[nodiscard]] std::optional<QString> save(const VantorySettings& settings);
    [[nodiscard]] std::optional<QString> update(const std::function<void(VantorySettings&)>& change);
    // Also forgets every trace of an unreadable record: the unconfirmed mark and the back-up.
    [[nodiscard]] std::optional<QString> resetToDefaults(const VantorySettings& settings);

    // Calls `handler` with the current record at once, then with every record announced, for as
    // long as `context` lives.
    QMetaObject::Connection subscribe(const QObject* context, std::function<void(const VantorySettings&)> handler);

    static QString undecodableBackupKey(const QString& key);
    static QString unconfirmedKey(const QString& key);

Q_SIGNALS:
    // After every save, update and reset, also when the record equals the one before, and when a
    // record out of reach at creation has been read.
    void settingsChanged(const vantory::VantorySettings& settings);
    // Right after settingsChanged for a record that was out of reach at creation and has now been
    // read: edits made on the defaults that stood in for it no longer apply.
    void storedSettingsReadAgain();

private:
    struct Reach {
        std::optional<QString> failure; // the record is still out of reach: why nothing is written
        bool readNow = false; // it was out of reach, and has just been read and announced
    };

    // The record a look finds, as a launch takes it up, with whether it is unconfirmed (marked so
    // here when it cannot be read).
    VantorySettings load(const KeyValueStore::Snapshot& look, bool fileUnreadable);
    // Called before every write: looks for a record that was out of reach at creation.
    Reach reachRecord();
    std::optional<QString> write(const VantorySettings& settings);
    std::optional<KeyValueStore::Change> backupOfUnreadableValue() const;
    void publish(const VantorySettings& settings);

    KeyValueStore& defaults_;
    const QString key_;
    VantorySettings settings_;
    bool loadFailedToDecode_ = false;
    // The record's folder, or its file, could not be reached at creation, and no look has found it
    // since: whatever is there was never read here.
    bool recordUnseen_ = false;
};

} // namespace vantory
