#include "SharedCore/KeyValueStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSaveFile>
#include <QStandardPaths>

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
        auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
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

} // namespace

KeyValueStore::KeyValueStore(QString filePath) : filePath_(std::move(filePath)) {}

QString KeyValueStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Vantory/defaults.json");
}

void KeyValueStore::loadIfNeeded() const
{
    if (loaded_)
        return;
    loaded_ = true;
    QFile file(filePath_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable (permissions, I/O): treat like a damaged file so it is never overwritten blindly.
        unreadableFile_ = foundUnreadableFile_ = true;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        unreadableFile_ = foundUnreadableFile_ = true;
        return;
    }
    object_ = document.object();
}

std::optional<KeyValueStore::Value> KeyValueStore::value(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    loadIfNeeded();
    const auto it = object_.constFind(key);
    if (it == object_.constEnd())
        return std::nullopt;
    return fromJson(*it);
}

template <typename T>
static std::optional<T> valueAs(const std::optional<KeyValueStore::Value>& value)
{
    if (!value)
        return std::nullopt;
    if (const T* typed = std::get_if<T>(&*value))
        return *typed;
    return std::nullopt;
}

std::optional<QByteArray> KeyValueStore::data(const QString& key) const { return valueAs<QByteArray>(value(key)); }
std::optional<QString> KeyValueStore::string(const QString& key) const { return valueAs<QString>(value(key)); }
std::optional<bool> KeyValueStore::boolean(const QString& key) const { return valueAs<bool>(value(key)); }
std::optional<double> KeyValueStore::number(const QString& key) const { return valueAs<double>(value(key)); }

bool KeyValueStore::contains(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    loadIfNeeded();
    return object_.contains(key);
}

bool KeyValueStore::foundUnreadableFile() const
{
    QMutexLocker lock(&mutex_);
    loadIfNeeded();
    return foundUnreadableFile_;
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
    QMutexLocker lock(&mutex_);
    loadIfNeeded();
    QJsonObject next = object_;
    for (const Change& change : changes) {
        if (change.value)
            next.insert(change.key, toJson(*change.value));
        else
            next.remove(change.key);
    }
    if (auto error = write(next))
        return error;
    object_ = std::move(next);
    return std::nullopt;
}

std::optional<QString> KeyValueStore::write(const QJsonObject& object)
{
    const QFileInfo info(filePath_);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        if (!folder.mkpath(QStringLiteral(".")))
            return QStringLiteral("Could not create the settings folder %1.").arg(folder.path());
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    if (unreadableFile_ && QFile::exists(filePath_)) {
        const QString aside = filePath_ + QStringLiteral(".corrupt-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        if (!QFile::rename(filePath_, aside))
            return QStringLiteral("Could not move the unreadable settings file %1 aside.").arg(filePath_);
    }
    unreadableFile_ = false;

    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Could not write %1: %2").arg(filePath_, file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("Could not write %1: %2").arg(filePath_, file.errorString());
    return std::nullopt;
}

} // namespace vantory
