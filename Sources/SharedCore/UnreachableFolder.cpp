#include "SharedCore/UnreachableFolder.h"

#include "SharedCore/SystemError.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

#include <cerrno>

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
        return SystemError::text(error);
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
    if (::lstat(name.constData(), &info) == 0) {
        if (!S_ISLNK(info.st_mode) || ::stat(name.constData(), &info) == 0)
            return std::nullopt;
        // A link to a file on a disk not mounted yet is no missing file: what it leads to may be
        // the user's record.
        const int error = errno;
        return UnreachableFolder{path,
                                 error == EACCES
                                     ? QStringLiteral("it is a link into a folder you are not allowed to open")
                                 : error == ENOENT || error == ENOTDIR ? reason(ENOENT)
                                                                       : reason(error),
                                 true};
    }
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

QString UnreachableFolder::description() const
{
    return QStringLiteral("the %1 %2 cannot be reached (%3)")
        .arg(isTheFile ? QStringLiteral("file") : QStringLiteral("folder"), folder, why);
}

} // namespace vantory
