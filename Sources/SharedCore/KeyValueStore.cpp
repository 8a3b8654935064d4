#include "SharedCore/KeyValueStore.h"

#include "SharedCore/AtomicFile.h"
#include "SharedCore/CorruptFileAside.h"
#include "SharedCore/RegularFile.h"
#include "SharedCore/UnreachableFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMutex>
#include <QStandardPaths>

#include <sys/stat.h>

namespace vantory {

namespace {

const QString dataMember = QStringLiteral("data");

std::optional<KeyValueStore::Value> fromJson(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double:
        return json.toDouble();
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        const QJsonValue data = object.value(dataMember);
        if (object.size() != 1 || !data.isString())
            return std::nullopt;
        auto decoded =
            QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    default:
        return std::nullopt;
    }
}

QJsonValue toJson(const KeyValueStore::Value& value)
{
    return std::visit(
        [](const auto& v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QByteArray>)
                return QJsonObject{{dataMember, QString::fromLatin1(v.toBase64())}};
            else
                return QJsonValue(v);
        },
        value);
}

// What tells one version of the file from another: a write makes a new inode, an edit in place
// changes the size or the times. A link is looked at itself and, for the file it leads to, that
// file too: an editor that saves the target changes nothing about the link.
struct FileIdentity {
    struct Entry {
        dev_t device = 0;
        ino_t inode = 0;
        mode_t mode = 0;
        off_t size = 0;
        qint64 modifiedNSecs = 0;
        qint64 changedNSecs = 0;

        static std::optional<Entry> of(const QByteArray& name, bool followLink)
        {
            struct stat info { };
            if ((followLink ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
                return std::nullopt;
            return Entry{info.st_dev,
                         info.st_ino,
                         info.st_mode,
                         info.st_size,
                         qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                         qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
        }
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    std::optional<Entry> entry;
    std::optional<Entry> linkTarget;
    // Why there is no entry, when it is not a plain absence: looked at afresh while there is none,
    // so a folder that comes back (a disk mounted late) reads as changed.
    std::optional<UnreachableFolder> unreachable;

    bool exists() const { return entry.has_value(); }

    static FileIdentity of(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        FileIdentity identity{Entry::of(name, false), std::nullopt, std::nullopt};
        if (identity.entry && S_ISLNK(identity.entry->mode))
            identity.linkTarget = Entry::of(name, true);
        if (!identity.entry || (S_ISLNK(identity.entry->mode) && !identity.linkTarget))
            identity.unreachable = UnreachableFolder::of(path);
        return identity;
    }
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Where a write of the settings file goes: through a link that leads to a regular file (dotfile
// managers make them), so the link stays; otherwise the entry itself, so nothing is created
// outside the settings folder.
QString writeTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink() || !RegularFile::size(path, RegularFile::Links::follow))
        return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

// The same file under two spellings (relative, "..", a linked folder) is still one file.
QString registryKey(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

} // namespace

struct KeyValueStore::State {
    explicit State(QString path) : filePath(std::move(path)) { }

    // How far a look goes when the file's identity is unchanged.
    enum class Look {
        identity, // it is the version last read or written
        contents, // read it again: a version is told by what it holds
    };

    // Reads the file when it was never read or another version is there since it was last read or
    // written. Called with the mutex held.
    void refresh(Look look)
    {
        const FileIdentity identity = FileIdentity::of(filePath);
        const bool sameIdentity = seen && *seen == identity;
        if (sameIdentity && look == Look::identity)
            return;
        // On a file system with one-second times a file put in place within the second after the
        // last look keeps its identity, so a look before a write compares what it holds; and a write
        // of ours that failed half-way (a second name given to the file and taken back) changes its
        // times without changing the file, so that is no other version either.
        std::optional<QByteArray> read;
        if (identity.exists() && !identity.unreachable)
            read = RegularFile::read(filePath, RegularFile::Links::follow);
        if (read ? read == bytes : sameIdentity) {
            seen = identity;
            return;
        }
        seen = identity;
        bytes = read;
        object = {};
        unreadableFile = false;
        marksDue = false;
        if (identity.unreachable) {
            // Nothing can be known of what is there: the record may well be.
            foundUnreadableFile = true;
            return;
        }
        if (!identity.exists()) {
            // No file, yet what a replacement of an unreadable one cut off half-way leaves beside
            // it: the user's record was there a moment ago, so this is no first launch.
            if (const std::optional<QString> kept = CorruptFileAside::replacementCutOff(filePath)) {
                foundUnreadableRecordNow();
                keptAside = *kept;
            }
            return;
        }
        if (!read) {
            // Unreadable (permissions, I/O, not a regular file, a link to anything but a regular
            // file): treat like a damaged file so it is never overwritten blindly. A link to
            // nothing is out of reach, above.
            unreadableFile = true;
            foundUnreadableRecordNow();
            return;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*read, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            unreadableFile = true;
            foundUnreadableRecordNow();
            return;
        }
        object = document.object();
    }

    void foundUnreadableRecordNow()
    {
        foundUnreadableFile = true;
        ++unreadableRecordsFound;
        keptAside.clear();
        marksDue = true;
        // Told through the event loop: the look may be part of another owner's write.
        for (const Watcher& watcher : watchers)
            QMetaObject::invokeMethod(watcher.context, watcher.found, Qt::QueuedConnection);
    }

    std::optional<QString> write(const QJsonObject& next);
    // Removes the temporary files that writes of this file cut off in earlier runs left behind.
    void removeLeftovers();

    struct Watcher {
        QObject* context;
        QString markKey;
        std::function<void()> found;
    };

    const QString filePath;
    QMutex mutex;
    std::optional<FileIdentity> seen;
    // What the file held at the last look that read it, or what the last write wrote; nothing when
    // there was nothing to read.
    std::optional<QByteArray> bytes;
    // The last look found the file there but unreadable.
    bool unreadableFile = false;
    // How many versions of the file looks since the state was made found unreadable, or missing
    // with what a replacement of an unreadable one cut off half-way leaves beside it: a record was
    // there that could not be read, though a write may have set it aside since. A version is told
    // by what it holds, so one looked at again (or touched by a write of ours that failed) is
    // counted once.
    quint64 unreadableRecordsFound = 0;
    // That, or a folder on the way out of reach.
    bool foundUnreadableFile = false;
    // The name the last version found unreadable is kept under beside the file, once a write has
    // set it aside; empty while it is still in place.
    QString keptAside;
    // The last version found was unreadable, and no write has put the watchers' marks in the file
    // since.
    bool marksDue = false;
    QList<Watcher> watchers;
    QJsonObject object;
};

namespace {

QMutex registryMutex;

} // namespace

std::shared_ptr<KeyValueStore::State> KeyValueStore::sharedState(const QString& filePath)
{
    static QHash<QString, std::weak_ptr<State>> states; // guarded by registryMutex
    const QString key = registryKey(filePath);
    QMutexLocker lock(&registryMutex);
    states.removeIf([](const auto& entry) { return entry.value().expired(); });
    std::shared_ptr<State> state = states.value(key).lock();
    if (!state) {
        state = std::make_shared<State>(filePath);
        states.insert(key, state);
    }
    return state;
}

KeyValueStore::KeyValueStore(QString filePath) : filePath_(std::move(filePath)), state_(sharedState(filePath_))
{
}

KeyValueStore::~KeyValueStore() = default;

QString KeyValueStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Vantory/defaults.json");
}

std::optional<KeyValueStore::Value> KeyValueStore::value(const QString& key) const
{
    QMutexLocker lock(&state_->mutex);
    state_->refresh(State::Look::identity);
    const auto it = state_->object.constFind(key);
    if (it == state_->object.constEnd())
        return std::nullopt;
    return fromJson(*it);
}

template <typename T> static std::optional<T> valueAs(const std::optional<KeyValueStore::Value>& value)
{
    if (!value)
        return std::nullopt;
    if (const T* typed = std::get_if<T>(&*value))
        return *typed;
    return std::nullopt;
}

std::optional<QByteArray> KeyValueStore::data(const QString& key) const
{
    return valueAs<QByteArray>(value(key));
}
std::optional<QString> KeyValueStore::string(const QString& key) const
{
    return valueAs<QString>(value(key));
}
std::optional<bool> KeyValueStore::boolean(const QString& key) const
{
    return valueAs<bool>(value(key));
}
std::optional<double> KeyValueStore::number(const QString& key) const
{
    return valueAs<double>(value(key));
}

bool KeyValueStore::contains(const QString& key) const
{
    QMutexLocker lock(&state_->mutex);
    state_->refresh(State::Look::identity);
    return state_->object.contains(key);
}

std::optional<QJsonValue> KeyValueStore::storedMember(const QString& key) const
{
    QMutexLocker lock(&state_->mutex);
    state_->refresh(State::Look::identity);
    const auto it = state_->object.constFind(key);
    if (it == state_->object.constEnd())
        return std::nullopt;
    return *it;
}

KeyValueStore::Snapshot KeyValueStore::snapshot() const
{
    QMutexLocker lock(&state_->mutex);
    // An owner decides from it whether a record is the one it last read or wrote.
    state_->refresh(State::Look::contents);
    return Snapshot{state_->object, state_->unreadableRecordsFound, state_->keptAside, state_->foundUnreadableFile,
                    state_->seen ? state_->seen->unreachable : std::nullopt};
}

std::optional<KeyValueStore::Value> KeyValueStore::Snapshot::value(const QString& key) const
{
    const auto it = members.constFind(key);
    if (it == members.constEnd())
        return std::nullopt;
    return fromJson(*it);
}

std::optional<bool> KeyValueStore::Snapshot::boolean(const QString& key) const
{
    return valueAs<bool>(value(key));
}

QJsonValue KeyValueStore::storedForm(const Value& value)
{
    return toJson(value);
}

bool KeyValueStore::foundUnreadableFile() const
{
    QMutexLocker lock(&state_->mutex);
    state_->refresh(State::Look::identity);
    return state_->foundUnreadableFile;
}

void KeyValueStore::watchUnreadableRecords(QObject* context, const QString& markKey, std::function<void()> found)
{
    {
        QMutexLocker lock(&state_->mutex);
        state_->watchers.append({context, markKey, std::move(found)});
    }
    // Taken out as the context goes (`destroyed` comes from a base class's destructor, the context's
    // own class already gone): nothing is posted to it after this, and its QObject part drops on
    // destruction the calls posted to it before.
    QObject::connect(context, &QObject::destroyed, [state = std::weak_ptr<State>(state_), context] {
        if (const std::shared_ptr<State> alive = state.lock()) {
            QMutexLocker lock(&alive->mutex);
            alive->watchers.removeIf([context](const State::Watcher& watcher) { return watcher.context == context; });
        }
    });
}

std::optional<QString> KeyValueStore::set(const QString& key, const Value& value)
{
    return apply({Change{key, value}});
}

std::optional<QString> KeyValueStore::remove(const QString& key)
{
    return apply({Change{key, std::nullopt}});
}

std::optional<QString> KeyValueStore::apply(const QList<Change>& changes)
{
    QMutexLocker lock(&state_->mutex);
    // Nothing is written over a version that was not read.
    state_->refresh(State::Look::contents);
    QJsonObject next = state_->object;
    // The file that takes the place of an unreadable one still says that a record was there.
    if (state_->marksDue)
        for (const State::Watcher& watcher : state_->watchers)
            next.insert(watcher.markKey, true);
    for (const Change& change : changes) {
        if (change.member)
            next.insert(change.key, *change.member);
        else if (change.value)
            next.insert(change.key, toJson(*change.value));
        else
            next.remove(change.key);
    }
    // What the file already holds is not written again: the reminder pass saves on every refresh,
    // and most of those saves change nothing. An unreadable file is never equal to anything.
    if (next == state_->object && !state_->unreadableFile)
        return std::nullopt;
    if (auto error = state_->write(next))
        return error;
    state_->object = std::move(next);
    return std::nullopt;
}

std::optional<QString> KeyValueStore::State::write(const QJsonObject& next)
{
    // Nothing is made through a link that leads nowhere, nor beside a place that cannot be seen,
    // and a link to a file that cannot be reached is not moved aside.
    if (seen && seen->unreachable)
        return QStringLiteral("Could not write %1: %2.").arg(filePath, seen->unreachable->description());
    const QFileInfo info(filePath);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        if (!folder.mkpath(QStringLiteral(".")))
            return QStringLiteral("Could not create the settings folder %1.").arg(folder.path());
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    removeLeftovers();

    const QByteArray written = QJsonDocument(next).toJson(QJsonDocument::Indented);
    // An unreadable entry is replaced itself, never what it leads to, and kept under a name of its
    // own only once the new file is whole on the disk, so a write that fails (a full disk) leaves
    // it for the next launch to find again. Only without hard links or an exchange can a kill
    // leave its name empty, and then with both files beside it, which refresh() recognises.
    const bool replacesUnreadable = unreadableFile && FileIdentity::of(filePath).exists();
    QString keptAs;
    const auto setAside = [&keptAs](const QByteArray& temporary, const QByteArray& path) {
        return CorruptFileAside::replace(temporary, path, &keptAs);
    };
    if (auto error = replacesUnreadable ? AtomicFile::write(filePath, written, 0600, setAside)
                                        : AtomicFile::write(writeTarget(filePath), written, 0600))
        return QStringLiteral("Could not write %1: %2").arg(filePath, *error);
    if (replacesUnreadable)
        keptAside = keptAs;
    unreadableFile = false;
    marksDue = false;
    bytes = written;
    seen = FileIdentity::of(filePath);
    return std::nullopt;
}

void KeyValueStore::removeLeftovers()
{
    QMutexLocker lock(&state_->mutex);
    state_->removeLeftovers();
}

void KeyValueStore::State::removeLeftovers()
{
    // Only this state writes this file in the process, and never while it is here: it holds the
    // mutex. The settings folder and the one a linked file lies in are the user's: a link in
    // their place is followed. While a replacement cut off half-way has left no file, its
    // temporary is what tells the next launch that the record was there: it stays until a file is.
    if (!CorruptFileAside::replacementCutOff(filePath))
        AtomicFile::removeLeftovers(filePath, AtomicFile::FolderLink::follow);
    if (const QString target = writeTarget(filePath); target != filePath)
        AtomicFile::removeLeftovers(target, AtomicFile::FolderLink::follow);
}

} // namespace vantory
