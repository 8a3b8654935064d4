#include "SharedCore/UnreachableFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace vantory {

namespace {

QString reason(int error)
{
    switch (error) {
    case EACCES:
        return QStringLiteral("you are not allowed to open it");
    case ELOOP:
        return QStringLiteral("it is a link that leads round in a circle");
    case ENOENT:
        return QStringLiteral("it is a link to a place that does not exist");
    case ENOTDIR:
        return QStringLiteral("it is not a folder");
    case EIO:
        return QStringLiteral("the disk could not read it");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

bool isLink(const QByteArray& name)
{
    struct stat info { };
    return ::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

std::optional<UnreachableFolder> UnreachableFolder::of(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(name.constData(), &info) == 0)
        return std::nullopt;
    const int lookupError = errno;

    // Each folder on the way, from the top, as the system passes it: links are followed, and a
    // ".." is left to the system, which takes it after the link before it.
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    QStringList steps = absolute.split(u'/', Qt::SkipEmptyParts);
    steps.removeLast(); // the entry itself
    QString folder = QStringLiteral("/");
    for (const QString& step : steps) {
        const QString next = folder == QStringLiteral("/") ? folder + step : folder + u'/' + step;
        const QByteArray nextName = QFile::encodeName(next);
        if (::stat(nextName.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return UnreachableFolder{next, isLink(nextName)
                                                   ? QStringLiteral("it is a link to a file, not to a folder")
                                                   : reason(ENOTDIR)};
            folder = next;
            continue;
        }
        const int error = errno;
        if (error == ENOENT && !isLink(nextName))
            return std::nullopt; // missing, and so is everything below it
        if (error == EACCES)
            return isLink(nextName)
                       ? UnreachableFolder{next,
                                           QStringLiteral("it is a link into a folder you are not allowed to open")}
                       : UnreachableFolder{folder, reason(EACCES)};
        return UnreachableFolder{next, reason(error)};
    }
    // Every folder on the way is one: only the last look failed.
    if (lookupError == ENOENT)
        return std::nullopt;
    return UnreachableFolder{folder, reason(lookupError)};
}

} // namespace vantory
