#include "SettingsCore/Storage/SettingsStore.h"

#include "SettingsCore/Storage/SettingsJson.h"
#include "SharedCore/FileLogger.h"

namespace vantory {

namespace {

const FileLogger logger(LogCategory::settings);

// The record held by a stored value: only a data value holding the JSON form counts. Why a value
// could not be read is of no use to anyone, so the reason is dropped.
std::optional<VantorySettings> readRecord(const std::optional<KeyValueStore::Value>& value)
{
    const QByteArray* data = value ? std::get_if<QByteArray>(&*value) : nullptr;
    if (!data)
        return std::nullopt;
    return SettingsJson::decode(*data).settings;
}

QString saveFailure(const QString& reason)
{
    return QStringLiteral("Your settings could not be saved. %1").arg(reason);
}

// A whole record made on the defaults that stood in for the one just read: written, it would
// replace the user's settings with defaults.
QString notWrittenOverRecordReadNow()
{
    logger.notice(QStringLiteral("A change made on the default settings was not saved: the settings that could "
                                 "not be reached before have been read and are in use."));
    return saveFailure(QStringLiteral("Vantory has just read your settings, which it could not reach before, and "
                                      "shows them now: make this change again."));
}

} // namespace

SettingsStore::SettingsStore(KeyValueStore& defaults, QString key, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      key_(std::move(key))
{
    // One look decides: a folder mounted between two looks would make them disagree.
    const KeyValueStore::Snapshot look = defaults_.snapshot();
    if (!look.unreachable) {
        settings_ = load(look, look.foundUnreadableFile);
        return;
    }
    // Not a first launch: the record may be there when the folder comes back (a disk mounted
    // late). Nothing can be marked there meanwhile, and nothing needs to be: whoever reads it next
    // reads it as it is.
    settings_ = VantorySettings::defaults();
    loadFailedToDecode_ = true;
    recordUnseen_ = true;
    logger.error([&] {
        return QStringLiteral("Your settings cannot be read: %1. Vantory uses its default settings until it can read "
                              "them, and removes no calendar link.")
            .arg(look.unreachable->description());
    });
}

VantorySettings SettingsStore::load(const KeyValueStore::Snapshot& look, bool fileUnreadable)
{
    const std::optional<VantorySettings> record = readRecord(look.value(key_));
    // Without a value there may still have been a record: one of a kind the file cannot give
    // back, or inside a defaults file that could not be read at all. Neither is a first launch.
    const bool loadFailed = look.members.contains(key_) ? !record : fileUnreadable;
    if (loadFailed) {
        loadFailedToDecode_ = true;
        if (auto error = defaults_.set(unconfirmedKey(key_), true))
            logger.error([&] { return QStringLiteral("Could not mark the settings as unconfirmed: ") + *error; });
    } else {
        loadFailedToDecode_ = look.boolean(unconfirmedKey(key_)).value_or(false);
    }
    return record.value_or(VantorySettings::defaults());
}

SettingsStore::Reach SettingsStore::reachRecord()
{
    if (!recordUnseen_)
        return {};
    const KeyValueStore::Snapshot look = defaults_.snapshot();
    if (look.unreachable) {
        // Writing now could make a file where the record will reappear, or replace it unread.
        const QString why = look.unreachable->description();
        return {saveFailure(why.left(1).toUpper() + why.mid(1) + u'.'), false};
    }
    recordUnseen_ = false;
    // Found unreadable by any look since it came back: a write of another key of the file (the
    // reminders' state) may have set it aside already, but the record was the user's.
    const VantorySettings record = load(look, look.foundUnreadableRecord);
    // An empty place holds nothing to replace: as on a first launch, the defaults in use are the
    // settings.
    if (!look.members.contains(key_) && !look.foundUnreadableRecord)
        return {};
    logger.notice([&] {
        return QStringLiteral("Your settings can be read again: Vantory now uses those in %1.")
            .arg(defaults_.filePath());
    });
    publish(record);
    Q_EMIT storedSettingsReadAgain();
    return {std::nullopt, true};
}

QString SettingsStore::undecodableBackupKey(const QString& key)
{
    return key + QStringLiteral(".undecodable-backup");
}

QString SettingsStore::unconfirmedKey(const QString& key)
{
    return key + QStringLiteral(".unconfirmed");
}

std::optional<KeyValueStore::Change> SettingsStore::backupOfUnreadableValue() const
{
    const KeyValueStore::Snapshot look = defaults_.snapshot();
    // The member as stored, so that one of a kind the store cannot give back as a value (an
    // array, null, a malformed data form) is kept too.
    const auto stored = look.members.constFind(key_);
    // After the first save the key holds a readable record, so later saves stop here.
    if (stored == look.members.constEnd() || readRecord(look.value(key_)))
        return std::nullopt;
    const QString backupKey = undecodableBackupKey(key_);
    const auto backedUp = look.members.constFind(backupKey);
    if (backedUp != look.members.constEnd() && *backedUp == *stored)
        return std::nullopt;
    return KeyValueStore::Change{backupKey, std::nullopt, *stored};
}

std::optional<QString> SettingsStore::save(const VantorySettings& settings)
{
    const Reach reach = reachRecord();
    if (reach.failure)
        return reach.failure;
    if (reach.readNow)
        return notWrittenOverRecordReadNow();
    return write(settings);
}

std::optional<QString> SettingsStore::update(const std::function<void(VantorySettings&)>& change)
{
    const Reach reach = reachRecord();
    if (reach.failure)
        return reach.failure;
    // A record just read takes the change: it is made on the record, not on the defaults that
    // stood in for it.
    VantorySettings copy = settings_;
    change(copy);
    return write(copy);
}

std::optional<QString> SettingsStore::write(const VantorySettings& settings)
{
    QList<KeyValueStore::Change> changes;
    if (loadFailedToDecode_) {
        if (auto backup = backupOfUnreadableValue())
            changes.append(*backup);
        // Marking at creation may have failed; the mark must not be lost with the value it guards.
        if (defaults_.boolean(unconfirmedKey(key_)) != true)
            changes.append({unconfirmedKey(key_), true});
    }
    changes.append({key_, SettingsJson::encode(settings)});
    // One write: the back-up and the new record land together or not at all.
    if (auto error = defaults_.apply(changes))
        return saveFailure(*error);
    publish(settings);
    return std::nullopt;
}

std::optional<QString> SettingsStore::resetToDefaults(const VantorySettings& settings)
{
    const Reach reach = reachRecord();
    if (reach.failure)
        return reach.failure;
    // The user asked to reset settings they had not seen: they see them now, and decide again.
    if (reach.readNow)
        return notWrittenOverRecordReadNow();
    const QList<KeyValueStore::Change> changes{
        {key_, SettingsJson::encode(settings)},
        {unconfirmedKey(key_), std::nullopt},
        {undecodableBackupKey(key_), std::nullopt},
    };
    if (auto error = defaults_.apply(changes))
        return saveFailure(*error);
    // Cleared before announcing, so that subscribers see the confirmed state with the record.
    loadFailedToDecode_ = false;
    publish(settings);
    return std::nullopt;
}

QMetaObject::Connection SettingsStore::subscribe(const QObject* context,
                                                 std::function<void(const VantorySettings&)> handler)
{
    handler(settings_);
    return connect(this, &SettingsStore::settingsChanged, context, std::move(handler));
}

void SettingsStore::publish(const VantorySettings& settings)
{
    settings_ = settings;
    Q_EMIT settingsChanged(settings_);
}

} // namespace vantory
