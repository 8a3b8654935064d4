#include "LauncherCore/CalendarLinks/Feeds/FeedCacheFiles.h"

#include "LauncherCore/CalendarLinks/Feeds/FeedDownload.h"
#include "SharedCore/AtomicFile.h"
#include "SharedCore/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantory {

namespace {

const QString bodySuffix = QStringLiteral(".ics");
const QString statusSuffix = QStringLiteral(".status.json");
constexpr QFile::Permissions privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// A status holds a few dates, validators and at most 16 digests: a file far beyond this was never
// written by the store, and reading it whole on every load would cost seconds.
constexpr qint64 maxStatusBytes = 1 << 20;
constexpr auto ownFile = RegularFile::Links::refuse;

bool writeAtomically(const QString& path, const QByteArray& data)
{
    AtomicFile::removeLeftovers(path, AtomicFile::FolderLink::refuse);
    return !AtomicFile::write(path, data, 0600);
}

// The link a file of the folder belongs to: its name is the UUID and ".status.json" or ".ics".
std::optional<Uuid> linkOf(QStringView name)
{
    // The longer ending first: "X.status.json" is never read as a body file.
    if (name.endsWith(statusSuffix))
        return Uuid::parse(name.chopped(statusSuffix.size()));
    if (name.endsWith(bodySuffix))
        return Uuid::parse(name.chopped(bodySuffix.size()));
    return std::nullopt;
}

// A real folder, not a link to one: a linked cache folder would put the files, and the mode the
// store keeps, wherever the link leads.
bool isRealFolder(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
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

std::optional<QString> FeedCacheFiles::usablePath(const Uuid& id, const char* suffix) const
{
    if (!directory_ || !isRealFolder(*directory_))
        return std::nullopt;
    return pathFor(id, suffix);
}

bool FeedCacheFiles::ensureDirectory() const
{
    if (!directory_)
        return false;
    const QString path = QDir::cleanPath(QDir(*directory_).absolutePath());
    // Missing parents are made private too: they are the application's own. Existing ones may be
    // links the user made (a cache home elsewhere); the cache folder itself may not.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        if (QFileInfo(current).isDir())
            continue;
        if (!QDir().mkdir(current, privateFolder) && !QFileInfo(current).isDir())
            return false;
    }
    // Kept private even when something else made it wider; opened without following a link, so
    // the mode of nothing else is changed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool kept = ::fchmod(fd, S_IRWXU) == 0;
    ::close(fd);
    return kept;
}

bool FeedCacheFiles::hasBody(const Uuid& id) const
{
    const std::optional<QString> path = usablePath(id, ".ics");
    if (!path)
        return false;
    const std::optional<qint64> size = RegularFile::size(*path, ownFile);
    return size && *size <= FeedDownload::maxBodyBytes;
}

std::optional<QByteArray> FeedCacheFiles::readBody(const Uuid& id) const
{
    const std::optional<QString> path = usablePath(id, ".ics");
    if (!path)
        return std::nullopt;
    // Never more than a download may bring.
    return RegularFile::read(*path, ownFile, FeedDownload::maxBodyBytes);
}

bool FeedCacheFiles::writeBody(const Uuid& id, const QByteArray& body) const
{
    const std::optional<QString> path = bodyPath(id);
    // The entry is replaced whatever it was (a link, a FIFO): a regular file inside the folder.
    return path && ensureDirectory() && writeAtomically(*path, body);
}

bool FeedCacheFiles::cachedBodyDiffers(const Uuid& id, const QByteArray& body, const QString& digest,
                                       const CalendarLinkStatus& status) const
{
    // One look at the entry: no regular file, or one of another size, differs.
    const std::optional<QString> path = usablePath(id, ".ics");
    if (!path || RegularFile::size(*path, ownFile) != body.size())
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
    // Unlinks the entry itself, whatever it is; never a file in a folder a link leads to.
    if (const std::optional<QString> path = usablePath(id, ".ics"))
        QFile::remove(*path);
}

void FeedCacheFiles::deleteStatusFile(const Uuid& id) const
{
    if (const std::optional<QString> path = usablePath(id, ".status.json"))
        QFile::remove(*path);
}

CalendarLinkStatus FeedCacheFiles::loadStatus(const Uuid& id) const
{
    if (const auto saved = statuses_.constFind(id); saved != statuses_.constEnd())
        return *saved;
    const std::optional<QString> path = usablePath(id, ".status.json");
    if (!path)
        return {};
    const std::optional<QByteArray> bytes = RegularFile::read(*path, ownFile, maxStatusBytes);
    if (!bytes)
        return {};
    const CalendarLinkStatus::DecodeResult decoded = CalendarLinkStatus::decode(*bytes);
    return decoded.status.value_or(CalendarLinkStatus{});
}

bool FeedCacheFiles::saveStatus(const CalendarLinkStatus& status, const Uuid& id)
{
    statuses_.insert(id, status);
    const std::optional<QString> path = statusPath(id);
    if (!path)
        return false;
    // A folder that cannot be made, or that is a link, is not written into.
    return ensureDirectory() && writeAtomically(*path, status.encode());
}

QList<FeedCacheFiles::LinkFile> FeedCacheFiles::linkFiles() const
{
    QList<LinkFile> files;
    if (!directory_ || !isRealFolder(*directory_))
        return files;
    const QDir folder(*directory_);
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (const std::optional<Uuid> id = linkOf(name))
            files.append({*id, folder.filePath(name)});
    }
    return files;
}

void FeedCacheFiles::removeLeftovers() const
{
    if (directory_)
        AtomicFile::removeLeftovers(*directory_, AtomicFile::FolderLink::refuse,
                                    [](QStringView name) { return linkOf(name).has_value(); });
}

} // namespace vantory
