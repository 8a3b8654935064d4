#include "LauncherCore/CalendarLinks/Feeds/FeedCacheFiles.h"

#include "SharedCore/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantory {

namespace {

const QString bodySuffix = QStringLiteral(".ics");
const QString statusSuffix = QStringLiteral(".status.json");
constexpr QFile::Permissions privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool writeAtomically(const QString& path, const QByteArray& data)
{
    return !AtomicFile::write(path, data, 0600);
}

} // namespace

FeedCacheFiles::FeedCacheFiles(std::optional<QString> directory) : directory_(std::move(directory))
{
    if (directory_ && directory_->isEmpty())
        directory_.reset();
}

std::optional<QString> FeedCacheFiles::pathFor(const Uuid& id, const char* suffix) const
{
    if (!directory_)
        return std::nullopt;
    return *directory_ + QLatin1Char('/') + id.text() + QLatin1String(suffix);
}

std::optional<QString> FeedCacheFiles::bodyPath(const Uuid& id) const
{
    return pathFor(id, ".ics");
}

std::optional<QString> FeedCacheFiles::statusPath(const Uuid& id) const
{
    return pathFor(id, ".status.json");
}

bool FeedCacheFiles::ensureDirectory() const
{
    if (!directory_)
        return false;
    const QString path = QDir::cleanPath(QDir(*directory_).absolutePath());
    // Missing parents are made private too: they are the application's own.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        if (QFileInfo(current).isDir())
            continue;
        if (!QDir().mkdir(current, privateFolder) && !QFileInfo(current).isDir())
            return false;
    }
    // Kept private even when something else made it wider.
    QFile::setPermissions(path, privateFolder);
    return QFileInfo(path).isDir();
}

bool FeedCacheFiles::hasBody(const Uuid& id) const
{
    const std::optional<QString> path = bodyPath(id);
    return path && QFileInfo(*path).isFile();
}

std::optional<QByteArray> FeedCacheFiles::readBody(const Uuid& id) const
{
    const std::optional<QString> path = bodyPath(id);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool FeedCacheFiles::writeBody(const Uuid& id, const QByteArray& body) const
{
    const std::optional<QString> path = bodyPath(id);
    return path && ensureDirectory() && writeAtomically(*path, body);
}

bool FeedCacheFiles::cachedBodyDiffers(const Uuid& id, const QByteArray& body, const QString& digest,
                                       const CalendarLinkStatus& status) const
{
    const std::optional<QString> path = bodyPath(id);
    if (!path)
        return true;
    const QFileInfo info(*path);
    if (!info.isFile())
        return true;
    if (info.size() != body.size())
        return true;
    // The stored digest spares reading the file.
    if (status.bodyDigest)
        return *status.bodyDigest != digest;
    const std::optional<QByteArray> cached = readBody(id);
    return !cached || *cached != body;
}

bool FeedCacheFiles::copyBody(const Uuid& from, const Uuid& to) const
{
    const std::optional<QByteArray> body = readBody(from);
    return body && writeBody(to, *body);
}

void FeedCacheFiles::deleteBody(const Uuid& id) const
{
    if (const std::optional<QString> path = bodyPath(id))
        QFile::remove(*path);
}

void FeedCacheFiles::deleteStatusFile(const Uuid& id) const
{
    if (const std::optional<QString> path = statusPath(id))
        QFile::remove(*path);
}

CalendarLinkStatus FeedCacheFiles::loadStatus(const Uuid& id) const
{
    if (const auto saved = statuses_.constFind(id); saved != statuses_.constEnd())
        return *saved;
    const std::optional<QString> path = statusPath(id);
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const CalendarLinkStatus::DecodeResult decoded = CalendarLinkStatus::decode(file.readAll());
    return decoded.status.value_or(CalendarLinkStatus{});
}

bool FeedCacheFiles::saveStatus(const CalendarLinkStatus& status, const Uuid& id)
{
    statuses_.insert(id, status);
    const std::optional<QString> path = statusPath(id);
    if (!path)
        return false;
    // A folder that cannot be made shows as the failed write below.
    ensureDirectory();
    return writeAtomically(*path, status.encode());
}

QList<FeedCacheFiles::LinkFile> FeedCacheFiles::linkFiles() const
{
    QList<LinkFile> files;
    if (!directory_)
        return files;
    const QDir folder(*directory_);
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // The longer ending first: "X.status.json" is never read as a body file.
        QStringView stem;
        if (name.endsWith(statusSuffix))
            stem = QStringView(name).chopped(statusSuffix.size());
        else if (name.endsWith(bodySuffix))
            stem = QStringView(name).chopped(bodySuffix.size());
        else
            continue;
        const std::optional<Uuid> id = Uuid::parse(stem);
        if (!id)
            continue;
        files.append({*id, folder.filePath(name)});
    }
    return files;
}

} // namespace vantory
