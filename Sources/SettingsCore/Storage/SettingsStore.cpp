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

} // namespace

SettingsStore::SettingsStore(KeyValueStore& defaults, QString key, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      key_(std::move(key))
{
    const std::optional<KeyValueStore::Value> stored = defaults_.value(key_);
    std::optional<VantorySettings> record = readRecord(stored);
    // Without a value there may still have been a record: one of a kind the file cannot give
    // back, or inside a defaults file that could not be read at all. Neither is a first launch.
    const bool loadFailed = stored ? !record : (defaults_.contains(key_) || defaults_.foundUnreadableFile());
    settings_ = record.value_or(VantorySettings::defaults());

    if (const std::optional<UnreachableFolder> unreachable = defaults_.unreachableFolder()) {
        // Not a first launch: the record may be there when the folder comes back (a disk mounted
        // late). Nothing can be marked there meanwhile, and nothing needs to be: the next launch
        // that reaches it reads it as it is.
        loadFailedToDecode_ = true;
        recordUnseen_ = true;
        logger.error([&] {
            return QStringLiteral("Your settings cannot be read: the folder %1 cannot be reached (%2). Vantory uses "
                                  "its default settings until a launch can read them, and removes no calendar link.")
                .arg(unreachable->folder, unreachable->why);
        });
    } else if (loadFailed) {
        loadFailedToDecode_ = true;
        if (auto error = defaults_.set(unconfirmedKey(key_), true))
            logger.error([&] { return QStringLiteral("Could not mark the settings as unconfirmed: ") + *error; });
    } else {
        loadFailedToDecode_ = defaults_.boolean(unconfirmedKey(key_)).value_or(false);
    }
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
    // The member as stored, so that one of a kind the store cannot give back as a value (an
    // array, null, a malformed data form) is kept too.
    const std::optional<QJsonValue> stored = defaults_.storedMember(key_);
    // After the first save the key holds a readable record, so later saves stop here. A record
    // that was out of reach at creation (its folder came back since) was never read, so it is
    // kept too, readable or not.
    if (!stored || (!recordUnseen_ && readRecord(defaults_.value(key_))))
        return std::nullopt;
    const QString backupKey = undecodableBackupKey(key_);
    if (defaults_.storedMember(backupKey) == stored)
        return std::nullopt;
    return KeyValueStore::Change{backupKey, std::nullopt, stored};
}

std::optional<QString> SettingsStore::save(const VantorySettings& settings)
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
    recordUnseen_ = false;
    publish(settings);
    return std::nullopt;
}

std::optional<QString> SettingsStore::update(const std::function<void(VantorySettings&)>& change)
{
    VantorySettings copy = settings_;
    change(copy);
    return save(copy);
}

std::optional<QString> SettingsStore::resetToDefaults(const VantorySettings& settings)
{
    const QList<KeyValueStore::Change> changes{
        {key_, SettingsJson::encode(settings)},
        {unconfirmedKey(key_), std::nullopt},
        {undecodableBackupKey(key_), std::nullopt},
    };
    if (auto error = defaults_.apply(changes))
        return saveFailure(*error);
    // Cleared before announcing, so that subscribers see the confirmed state with the record.
    loadFailedToDecode_ = false;
    recordUnseen_ = false;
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
