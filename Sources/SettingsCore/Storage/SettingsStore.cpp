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
    // One look decides: a folder mounted between two looks would make them disagree.
    const KeyValueStore::Snapshot look = defaults_.snapshot();
    if (!look.unreachable) {
        if (const std::optional<StoredRecordChange> unreadable = load(look, look.foundUnreadableFile, settings_))
            logger.error(unreadable->takenUp());
        remember(look);
    } else {
        // Not a first launch: the record may be there when the folder comes back (a disk mounted
        // late). Nothing can be marked there meanwhile, and nothing needs to be: whoever reads it
        // next reads it as it is.
        settings_ = VantorySettings::defaults();
        loadFailedToDecode_ = true;
        seen_.unreadableRecordsFound = look.unreadableRecordsFound;
        logger.error([&] {
            return QStringLiteral("Your settings cannot be read: %1. Vantory uses its default settings until it can "
                                  "read them, and removes no calendar link.")
                .arg(look.unreachable->description());
        });
    }
    // A file made unreadable while the application runs (a hand edit gone wrong, a file back after
    // a late mount) is taken up as soon as any look finds it, also one of another key's write that
    // sets it aside, and that write keeps the settings unconfirmed in the file that replaces it: the
    // next launch must not take the record's absence for a first launch.
    defaults_.watchUnreadableRecords(this, unconfirmedKey(key_), [this] { (void)takeUpStoredRecord(); });
}

std::optional<StoredRecordChange> SettingsStore::load(const KeyValueStore::Snapshot& look, bool fileUnreadable,
                                                      VantorySettings& record)
{
    const bool stored = look.members.contains(key_);
    const std::optional<VantorySettings> read = readRecord(look.value(key_));
    // Without a value there may still have been a record: one of a kind the file cannot give
    // back, or inside a defaults file that could not be read at all. Neither is a first launch.
    const bool loadFailed = stored ? !read : fileUnreadable;
    record = read.value_or(VantorySettings::defaults());
    standsInForAbsentRecord_ = !loadFailed && (!stored || look.boolean(provisionalKey(key_)).value_or(false));
    if (!loadFailed) {
        loadFailedToDecode_ = look.boolean(unconfirmedKey(key_)).value_or(false);
        unreadableRecord_.reset();
        return std::nullopt;
    }
    loadFailedToDecode_ = true;
    if (auto error = defaults_.set(unconfirmedKey(key_), true))
        logger.error([&] { return QStringLiteral("Could not mark the settings as unconfirmed: ") + *error; });
    // The mark's write sets an unreadable file aside, unless another key's write did so already.
    unreadableRecord_ = stored ? StoredRecordChange(StoredRecordChange::Kind::unreadableValue, defaults_.filePath())
                               : StoredRecordChange(StoredRecordChange::Kind::unreadableFile, defaults_.filePath(),
                                                    defaults_.snapshot().keptAside);
    return unreadableRecord_;
}

void SettingsStore::remember(const KeyValueStore::Snapshot& look)
{
    seen_ = {true, look.members.value(key_), look.unreadableRecordsFound};
}

std::optional<StoredRecordChange::Kind> SettingsStore::changeFound(const KeyValueStore::Snapshot& look) const
{
    using Kind = StoredRecordChange::Kind;
    const auto stored = look.members.constFind(key_);
    if (stored != look.members.constEnd()) {
        if (seen_.looked && *stored == seen_.member)
            return std::nullopt;
        const std::optional<VantorySettings> record = readRecord(look.value(key_));
        if (!record)
            return Kind::unreadableValue;
        // The record in use written again as it was (a dotfiles manager, a copy put back unchanged).
        if (seen_.looked && *record == settings_
            && look.boolean(unconfirmedKey(key_)).value_or(false) == loadFailedToDecode_)
            return std::nullopt;
        return seen_.looked ? Kind::replaced : Kind::cameBack;
    }
    // Found unreadable since: a write of another key of the file (the reminders' state) may have
    // set it aside already, but the record was the user's.
    if (look.unreadableRecordsFound != seen_.unreadableRecordsFound)
        return Kind::unreadableFile;
    if (seen_.looked && !seen_.member.isUndefined())
        return Kind::removed;
    return std::nullopt;
}

SettingsStore::Reach SettingsStore::takeUpStoredRecord()
{
    const KeyValueStore::Snapshot look = defaults_.snapshot();
    if (look.unreachable) {
        // Writing now could make a file where the record will reappear, or replace it unread.
        const QString why = look.unreachable->description();
        return {saveFailure(why.left(1).toUpper() + why.mid(1) + u'.'), std::nullopt};
    }
    const std::optional<StoredRecordChange::Kind> change = changeFound(look);
    if (!change) {
        // A folder back empty holds nothing to replace: as on a first launch, the defaults in use
        // are the settings.
        if (!seen_.looked) {
            VantorySettings unchanged;
            (void)load(look, false, unchanged);
        }
        remember(look);
        return {};
    }
    VantorySettings record;
    const std::optional<StoredRecordChange> unreadable =
        load(look, *change == StoredRecordChange::Kind::unreadableFile, record);
    remember(look);
    const StoredRecordChange takenUp = unreadable.value_or(StoredRecordChange(*change, defaults_.filePath()));
    logger.notice(takenUp.takenUp());
    publish(record);
    Q_EMIT storedSettingsReadAgain();
    return {std::nullopt, takenUp};
}

std::optional<QString> SettingsStore::takeUpBeforeChange()
{
    const Reach reach = takeUpStoredRecord();
    if (reach.failure)
        return reach.failure;
    if (!reach.takenUp)
        return std::nullopt;
    // Made on the settings that stood in for those just taken up: written, it would replace them.
    logger.notice(reach.takenUp->notWrittenLog());
    return saveFailure(reach.takenUp->notWritten());
}

QString SettingsStore::undecodableBackupKey(const QString& key)
{
    return key + QStringLiteral(".undecodable-backup");
}

QString SettingsStore::unconfirmedKey(const QString& key)
{
    return key + QStringLiteral(".unconfirmed");
}

QString SettingsStore::provisionalKey(const QString& key)
{
    return key + QStringLiteral(".provisional");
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

std::optional<QString> SettingsStore::save(const VantorySettings& settings, Origin origin)
{
    if (auto refusal = takeUpBeforeChange())
        return refusal;
    return write(settings, origin);
}

std::optional<QString> SettingsStore::update(const std::function<void(VantorySettings&)>& change)
{
    const Reach reach = takeUpStoredRecord();
    if (reach.failure)
        return reach.failure;
    // A record just taken up takes the change: it is made on the record, not on the settings that
    // stood in for it.
    VantorySettings copy = settings_;
    change(copy);
    return write(copy, Origin::application);
}

std::optional<QString> SettingsStore::write(const VantorySettings& settings, Origin origin)
{
    QList<KeyValueStore::Change> changes;
    // Defaults that stand in for an absent record stay so in the file, until the user changes one.
    if (standsInForAbsentRecord_)
        changes.append({provisionalKey(key_), origin == Origin::user ? std::nullopt : std::optional(true)});
    if (loadFailedToDecode_) {
        if (auto backup = backupOfUnreadableValue())
            changes.append(*backup);
        // Marking at creation may have failed; the mark must not be lost with the value it guards.
        if (defaults_.boolean(unconfirmedKey(key_)) != true)
            changes.append({unconfirmedKey(key_), true});
    }
    const QByteArray encoded = SettingsJson::encode(settings);
    changes.append({key_, encoded});
    // One write: the back-up and the new record land together or not at all.
    if (auto error = defaults_.apply(changes))
        return saveFailure(*error);
    wrote(encoded);
    if (origin == Origin::user) {
        // The user's own settings now; and the file found unreadable is no longer news.
        standsInForAbsentRecord_ = false;
        unreadableRecord_.reset();
    }
    publish(settings);
    return std::nullopt;
}

std::optional<QString> SettingsStore::resetToDefaults(const VantorySettings& settings)
{
    // The user asked to reset settings they had not seen: they see them now, and decide again.
    if (auto refusal = takeUpBeforeChange())
        return refusal;
    const QByteArray encoded = SettingsJson::encode(settings);
    const QList<KeyValueStore::Change> changes{
        {key_, encoded},
        {unconfirmedKey(key_), std::nullopt},
        {undecodableBackupKey(key_), std::nullopt},
        {provisionalKey(key_), std::nullopt},
    };
    if (auto error = defaults_.apply(changes))
        return saveFailure(*error);
    wrote(encoded);
    // Cleared before announcing, so that subscribers see the confirmed state with the record.
    loadFailedToDecode_ = false;
    standsInForAbsentRecord_ = false;
    unreadableRecord_.reset();
    publish(settings);
    return std::nullopt;
}

QMetaObject::Connection SettingsStore::subscribe(const QObject* context,
                                                 std::function<void(const VantorySettings&)> handler)
{
    handler(settings_);
    return connect(this, &SettingsStore::settingsChanged, context, std::move(handler));
}

void SettingsStore::wrote(const QByteArray& encoded)
{
    // What was written, not a look after it: a record put in place right after is a change.
    seen_.looked = true;
    seen_.member = KeyValueStore::storedForm(encoded);
}

void SettingsStore::publish(const VantorySettings& settings)
{
    settings_ = settings;
    Q_EMIT settingsChanged(settings_);
}

} // namespace vantory
