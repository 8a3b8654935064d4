#include "SharedCore/CorruptFileAside.h"

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vantory {

namespace {

// Renames without replacing anything that is there; errno EEXIST when something is.
bool renameToFreeName(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system that cannot rename without replacing: look first (one process writes here).
    struct stat info { };
    if (::lstat(to.constData(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.constData(), to.constData()) == 0;
}

} // namespace

std::optional<CorruptFileAside> CorruptFileAside::make(const QString& path)
{
    const QByteArray entry = QFile::encodeName(path);
    const QString stem = path + QStringLiteral(".corrupt-")
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString aside = attempt == 1 ? stem : stem + QStringLiteral("-%1").arg(attempt);
        const QByteArray name = QFile::encodeName(aside);
        // linkat without AT_SYMLINK_FOLLOW links the entry itself.
        if (::linkat(AT_FDCWD, entry.constData(), AT_FDCWD, name.constData(), 0) == 0)
            return CorruptFileAside(path, aside, false);
        if (errno == EEXIST)
            continue;
        // EPERM: a folder, or a file system without hard links; EMLINK: no more links to it.
        if (errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP)
            return std::nullopt;
        if (renameToFreeName(entry, name))
            return CorruptFileAside(path, aside, true);
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

void CorruptFileAside::undo() const
{
    const QByteArray aside = QFile::encodeName(asidePath_);
    if (moved_)
        renameToFreeName(aside, QFile::encodeName(path_));
    else
        ::unlink(aside.constData());
}

} // namespace vantory
