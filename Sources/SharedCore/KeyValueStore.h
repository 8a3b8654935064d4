#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>
#include <variant>

namespace vantory {

// The user's small persistent records: one JSON file whose top-level members are the record keys.
// Values keep their kind: data (written as {"data": "<base64>"}), text, Boolean or number.
//
// Every write replaces the file atomically (QSaveFile, mode 0600) and reports failure to the
// caller; on failure the values in memory stay as they were on disk. A file that cannot be read as
// a JSON object is never overwritten: it is moved aside to "<file>.corrupt-<time>" before the next
// write. Thread-safe.
class KeyValueStore {
public:
    using Value = std::variant<QByteArray, QString, bool, double>;

    struct Change {
        QString key;
        std::optional<Value> value; // nothing removes the key
    };

    explicit KeyValueStore(QString filePath);
    // $XDG_CONFIG_HOME/Vantory/defaults.json
    static QString defaultFilePath();

    const QString& filePath() const { return filePath_; }

    std::optional<Value> value(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    bool contains(const QString& key) const;
    // Whether the file existed but could not be read when first loaded. Stays true for the life
    // of this object, also after a write has moved the file aside: the owner of a record that
    // was in it must not take the empty store for a first launch.
    bool foundUnreadableFile() const;

    // Each returns nothing on success, or a user-readable reason why the file was not written.
    [[nodiscard]] std::optional<QString> set(const QString& key, const Value& value);
    [[nodiscard]] std::optional<QString> remove(const QString& key);
    [[nodiscard]] std::optional<QString> apply(const QList<Change>& changes);

private:
    void loadIfNeeded() const;
    std::optional<QString> write(const QJsonObject& object);

    const QString filePath_;
    mutable QMutex mutex_;
    mutable bool loaded_ = false;
    mutable bool unreadableFile_ = false;
    mutable bool foundUnreadableFile_ = false;
    mutable QJsonObject object_;
};

} // namespace vantory
