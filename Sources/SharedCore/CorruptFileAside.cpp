#include "SharedCore/CorruptFileAside.h"

#include "SharedCore/AtomicFile.h"
#include "SharedCore/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace vantory::CorruptFileAside {

namespace {

const QString asideMark = QStringLiteral(".corrupt-");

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

// The entry cannot have a second name: a folder, another owner's file (fs.protected_hardlinks),
// a file system without hard links, or no more links to it.
bool cannotLink(int error)
{
    return error == EPERM || error == EMLINK || error == EOPNOTSUPP;
}

// The file system cannot trade two names in one step.
bool cannotExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

enum class Outcome { replaced, nameTaken, failed };

// One try under the free name `aside`; errno says why it failed.
Outcome replaceKeeping(const QByteArray& temporary, const QByteArray& path, const QByteArray& aside)
{
    // linkat without AT_SYMLINK_FOLLOW links the entry itself.
    if (::linkat(AT_FDCWD, path.constData(), AT_FDCWD, aside.constData(), 0) == 0) {
        if (std::rename(temporary.constData(), path.constData()) == 0)
            return Outcome::replaced;
        const int error = errno;
        ::unlink(aside.constData());
        errno = error;
        return Outcome::failed;
    }
    if (errno == EEXIST)
        return Outcome::nameTaken;
    if (!cannotLink(errno))
        return Outcome::failed;

    // The new file under the free name first, then one exchange: a kill before it leaves the
    // unreadable entry in its place (and a copy of the new file aside), one after it leaves
    // the new file in place and the unreadable entry aside.
    if (!renameToFreeName(temporary, aside))
        return errno == EEXIST ? Outcome::nameTaken : Outcome::failed;
    if (::renameat2(AT_FDCWD, aside.constData(), AT_FDCWD, path.constData(), RENAME_EXCHANGE) == 0)
        return Outcome::replaced;
    const int exchangeError = errno;
    // Back under its own name, which it left just now. Where even that fails (no room), the new
    // file goes: a kept name holds only what was set aside, and the next save writes it again.
    if (!renameToFreeName(aside, temporary)) {
        const int error = cannotExchange(exchangeError) ? errno : exchangeError;
        ::unlink(aside.constData());
        errno = error;
        return Outcome::failed;
    }
    if (!cannotExchange(exchangeError)) {
        errno = exchangeError;
        return Outcome::failed;
    }

    // Neither a second name nor an exchange: the entry is moved away, then the new file takes its
    // place. Between the two, the place is empty with both beside it (see replacementCutOff).
    if (!renameToFreeName(path, aside))
        return errno == EEXIST ? Outcome::nameTaken : Outcome::failed;
    if (std::rename(temporary.constData(), path.constData()) == 0)
        return Outcome::replaced;
    const int error = errno;
    renameToFreeName(aside, path);
    errno = error;
    return Outcome::failed;
}

} // namespace

std::optional<QString> replace(const QByteArray& temporary, const QByteArray& path, QString* keptAs)
{
    const QByteArray stem =
        path + QFile::encodeName(asideMark)
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QByteArray aside = attempt == 1 ? stem : stem + '-' + QByteArray::number(attempt);
        switch (replaceKeeping(temporary, path, aside)) {
        case Outcome::replaced:
            if (keptAs)
                *keptAs = QFileInfo(QFile::decodeName(aside)).fileName();
            return std::nullopt;
        case Outcome::failed:
            return SystemError::text(errno);
        case Outcome::nameTaken:
            break;
        }
    }
    return SystemError::text(EEXIST);
}

std::optional<QString> replacementCutOff(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT)
        return std::nullopt;
    // The settings folder is the user's: a link in its place is followed.
    if (!AtomicFile::hasLeftovers(path, AtomicFile::FolderLink::follow))
        return std::nullopt;
    const QFileInfo file(path);
    // Anchored at the very end: "$" would also take a name ending in a line break.
    static const QRegularExpression keptName(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{8}T[0-9]{6}Z(-[0-9]+)?")));
    const QStringList kept = QDir(file.path())
                                 .entryList({file.fileName() + asideMark + u'*'},
                                            QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    const qsizetype stem = file.fileName().size() + asideMark.size();
    std::optional<QString> newest;
    for (const QString& name : kept) {
        // The time, then the number that a name taken within the same second adds.
        const auto order = [stem](const QString& n) {
            const qsizetype dash = n.indexOf(u'-', stem);
            return std::pair(n.mid(stem, 16), dash < 0 ? 1 : n.mid(dash + 1).toInt());
        };
        if (keptName.match(name.mid(stem)).hasMatch() && (!newest || order(name) > order(*newest)))
            newest = name;
    }
    return newest;
}

} // namespace vantory::CorruptFileAside
