#pragma once

#include "SharedCore/UnreachableFolder.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace vantory {

// The user's small persistent records: one JSON file whose top-level members are the record keys.
// Values keep their kind: data (written as {"data": "<base64>"}), text, Boolean or number.
//
// Every write replaces the file atomically (AtomicFile, mode 0600) and reports failure to the
// caller, a full disk included; on failure the file and the values in memory stay as they were.
// A change that leaves the record as the file holds it writes nothing: the file is not replaced and
// keeps its times. The file may be a link to a regular file (dotfile managers make them): it is
// read through and written through, so the link stays. A file that cannot be read as a JSON
// object (a link to anything but a regular file, a FIFO, a folder) is never
// overwritten or followed: the next write keeps it as "<file>.corrupt-<time>" as it replaces it
// (CorruptFileAside::replace). A write that fails (a full disk) leaves it under its own name. A
// kill leaves it there too, or the whole new file, except on a file system without hard links or
// an exchange of two names (exFAT): there a kill between moving it aside and renaming the new
// file in leaves the name empty with both beside it, which the next launch reads as an unreadable
// file (foundUnreadableFile), not as a first launch. A folder on the way that cannot be reached (a
// link to a disk not mounted yet, a folder the user may not open), or a file that is a link whose
// target cannot be reached (a dangling link among them), is no missing file either: it is out of
// reach, neither read nor followed, and writes fail without making or moving anything.
// Thread-safe.
//
// Every store of the process (settings, join history, platform usage, notification state) keeps
// its key in the same file, so two objects on one file must never write back each other's stale
// copy: all KeyValueStore objects on one file in a process share one state (the first one reads
// the file, the others see what it holds), and the file is read again whenever it changed on disk
// since it was last read or written, before any read or write, so a write only ever replaces the
// keys it names. A read goes by the file's identity (its inode, size and times); a write and a
// snapshot also compare what the file holds, since on a file system with one-second times a file
// put in place within the second keeps all of them.
class KeyValueStore {
public:
    using Value = std::variant<QByteArray, QString, bool, double>;

    struct Change {
        QString key;
        std::optional<Value> value; // nothing removes the key, unless `member` is given
        // A member as storedMember gave it, written back verbatim instead of `value`.
        std::optional<QJsonValue> member = std::nullopt;
    };

    // What one look at the file found, for an owner that must decide from a single look (a
    // folder mounted between two looks would make them disagree).
    struct Snapshot {
        QJsonObject members; // empty unless the file could be read
        // How many versions of the file the looks since it was first looked at found there but
        // unreadable, or missing while what a replacement of an unreadable file cut off half-way
        // lies beside it. A write of another key may have set such a record aside since (the
        // members then lack what it held): an owner that remembers the count still tells it.
        quint64 unreadableRecordsFound = 0;
        // The name ("defaults.json.corrupt-<time>") the last of those versions is kept under beside
        // the file once a write has set it aside; empty while it is still in place (no write since,
        // or the write failed: a read-only folder).
        QString keptAside;
        // That, or a folder on the way out of reach: as foundUnreadableFile() says.
        bool foundUnreadableFile = false;
        std::optional<UnreachableFolder> unreachable;

        std::optional<Value> value(const QString& key) const;
        std::optional<bool> boolean(const QString& key) const;
    };

    explicit KeyValueStore(QString filePath);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    // $XDG_CONFIG_HOME/Vantory/defaults.json
    static QString defaultFilePath();

    const QString& filePath() const { return filePath_; }

    std::optional<Value> value(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    bool contains(const QString& key) const;
    Snapshot snapshot() const;
    // The member under `key` exactly as the file holds it, also one of a kind `value` cannot
    // give back (an array, null, an object other than the data form, bad base64).
    std::optional<QJsonValue> storedMember(const QString& key) const;
    // The member a value is written as, as storedMember and a snapshot give it back.
    static QJsonValue storedForm(const Value& value);
    // Whether any look since the file's state was made in this process found the file there but
    // unreadable, or its folder or the file out of reach, or the file missing while what a
    // replacement of an unreadable file cut off half-way leaves lay beside it. Stays true for the
    // life of the state, also after a write has moved the file aside or the folder came back: the
    // owner of a record that was in it must not take the empty store for a first launch.
    bool foundUnreadableFile() const;

    // For the owner of a record kept in the file (the settings), whichever key the process writes:
    // each version of the file that a look finds there but unreadable (a hand edit gone wrong) is
    // told to `found`, through `context`'s event loop; and the write that replaces such a version,
    // setting it aside, puts `markKey` in the new file as true, unless it writes that key itself, so
    // that the next launch still knows that a record was there. Until `context` is destroyed.
    void watchUnreadableRecords(QObject* context, const QString& markKey, std::function<void()> found);

    // Removes the temporary files that writes of the file cut off in an earlier run (a kill, a
    // crash) left beside it, and beside the file a link leads to, also when the file's folder is
    // a link (a dotfiles folder); every write does so too. Called at launch by the one process
    // that owns the file: a write of another process in progress uses a temporary file of the
    // same form.
    void removeLeftovers();

    // Each returns nothing on success, or a user-readable reason why the file was not written.
    [[nodiscard]] std::optional<QString> set(const QString& key, const Value& value);
    [[nodiscard]] std::optional<QString> remove(const QString& key);
    [[nodiscard]] std::optional<QString> apply(const QList<Change>& changes);

private:
    struct State;
    // The one state of the file among the live objects of the process, made when there is none.
    static std::shared_ptr<State> sharedState(const QString& filePath);

    const QString filePath_;
    std::shared_ptr<State> state_;
};

} // namespace vantory
