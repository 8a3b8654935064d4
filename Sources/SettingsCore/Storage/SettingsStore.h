#pragma once

#include "SettingsCore/Record/VantorySettings.h"
#include "SettingsCore/Storage/StoredRecordChange.h"
#include "SharedCore/KeyValueStore.h"

#include <QJsonValue>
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
// What the store never read it never writes over. Before every write it looks at the stored
// record: one that is not the record it last read or wrote (a settings folder out of reach at
// creation that came back, a file put back or replaced from outside, one readable where the store
// found it unreadable, or the reverse) is taken up as a launch would take it and announced. An
// update then applies its change to that record, while a whole record (a save or a reset, made on
// the settings in use before) is not written. While the record is out of reach (a link to a disk
// not mounted yet) writes fail, and the settings stay unconfirmed when they were so at creation.
// A settings file found unreadable by any look of the process (another key's write that sets it
// aside included) is taken up at once, and whichever write sets it aside keeps the settings
// unconfirmed in the new file.
// Used on the GUI thread only.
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
    // True while the settings in use are defaults standing in for no stored record at all (a first
    // launch, a settings file moved away or removed), with only the application's own changes on
    // them: the record may yet come back, so nothing belonging to it may be deleted on their word.
    // A record written meanwhile says so in the file (key + ".provisional"), for the next launch;
    // the user's first save or reset ends it.
    bool standsInForAbsentRecord() const { return standsInForAbsentRecord_; }
    // A record this run found but could not read (at launch, or taken up since), until a change is
    // written: what the settings window tells the user.
    const std::optional<StoredRecordChange>& unreadableRecord() const { return unreadableRecord_; }
    // The settings file, as the user finds it.
    const QString& filePath() const { return defaults_.filePath(); }

    // What a look at the stored record found.
    struct Reach {
        // The record is out of reach: why nothing can be written now, in the user's words.
        std::optional<QString> failure;
        // The record was not the one last read or written: it is in use now, and was announced.
        std::optional<StoredRecordChange> takenUp;
    };
    // The look every write takes first, for whoever must decide from the record as stored (the
    // calendar-link clean-up) or make sure a change will be written before making it elsewhere.
    Reach takeUpStoredRecord();
    // That look, for a change made on the settings in use before it: why the change must not be
    // made now (the record is out of reach, or another one was just taken up), or nothing.
    [[nodiscard]] std::optional<QString> takeUpBeforeChange();

    // Who made a whole record: the user (in the settings window), or the application itself (the
    // login item's state mirrored in), which leaves defaults standing in for an absent record so.
    enum class Origin { user, application };

    // Each writes the record and then announces it. On failure they return the reason in the
    // user's words and change nothing, in memory or on disk. An update is the application's own
    // change (a meeting hidden, the installed apps followed).
    [[nodiscard]] std::optional<QString> save(const VantorySettings& settings, Origin origin = Origin::user);
    [[nodiscard]] std::optional<QString> update(const std::function<void(VantorySettings&)>& change);
    // Also forgets every trace of an unreadable record: the unconfirmed mark and the back-up.
    [[nodiscard]] std::optional<QString> resetToDefaults(const VantorySettings& settings);

    // Calls `handler` with the current record at once, then with every record announced, for as
    // long as `context` lives.
    QMetaObject::Connection subscribe(const QObject* context, std::function<void(const VantorySettings&)> handler);

    static QString undecodableBackupKey(const QString& key);
    static QString unconfirmedKey(const QString& key);
    static QString provisionalKey(const QString& key);

Q_SIGNALS:
    // After every save, update and reset, also when the record equals the one before, and when a
    // record that changed outside the store has been taken up.
    void settingsChanged(const vantory::VantorySettings& settings);
    // Right after settingsChanged for a stored record taken up (see takeUpStoredRecord): edits made
    // on the settings in use before no longer apply.
    void storedSettingsReadAgain();

private:
    // What the store last read or wrote under its key.
    struct Seen {
        bool looked = false; // false: out of reach at creation, and not looked at since
        QJsonValue member; // as the file held it; undefined: no record
        quint64 unreadableRecordsFound = 0; // the file's count of versions found unreadable then
    };

    // The record a look finds, as a launch takes it up, with whether it is unconfirmed (marked so
    // here when it cannot be read, which it says). Nothing when it could be read.
    std::optional<StoredRecordChange> load(const KeyValueStore::Snapshot& look, bool fileUnreadable,
                                           VantorySettings& record);
    void remember(const KeyValueStore::Snapshot& look);
    void wrote(const QByteArray& encoded);
    // How a look differs from what was seen; nothing when its record is the one in use.
    std::optional<StoredRecordChange::Kind> changeFound(const KeyValueStore::Snapshot& look) const;
    std::optional<QString> write(const VantorySettings& settings, Origin origin);
    std::optional<KeyValueStore::Change> backupOfUnreadableValue() const;
    void publish(const VantorySettings& settings);

    KeyValueStore& defaults_;
    const QString key_;
    VantorySettings settings_;
    bool loadFailedToDecode_ = false;
    bool standsInForAbsentRecord_ = false;
    std::optional<StoredRecordChange> unreadableRecord_;
    Seen seen_;
};

} // namespace vantory
