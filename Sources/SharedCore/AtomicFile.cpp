#include "SharedCore/AtomicFile.h"

#include "SharedCore/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace vantory::AtomicFile {

namespace {

const QByteArray temporaryMark = ".tmp-";
// The random part of a temporary's name: a 64-bit number in base 36, lower case.
constexpr qsizetype maxRandomDigits = 13;

QByteArray temporaryName(const QByteArray& target)
{
    return target + temporaryMark + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// The name of the file a temporary of `write` was meant to replace; nothing for any other name.
std::optional<QByteArrayView> targetOfTemporary(QByteArrayView name)
{
    const qsizetype mark = name.lastIndexOf(QByteArrayView(temporaryMark));
    if (mark <= 0)
        return std::nullopt;
    const QByteArrayView random = name.sliced(mark + temporaryMark.size());
    if (random.isEmpty() || random.size() > maxRandomDigits)
        return std::nullopt;
    for (const char c : random)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return std::nullopt;
    return name.first(mark);
}

bool hasEntry(const QByteArray& name)
{
    struct stat info { };
    return ::lstat(name.constData(), &info) == 0 || errno != ENOENT;
}

// The folder's listing; nothing when it cannot be opened.
DIR* openFolder(const QString& folder, FolderLink folderLink)
{
    const int noLink = folderLink == FolderLink::refuse ? O_NOFOLLOW : 0;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noLink);
    if (fd < 0)
        return nullptr;
    DIR* listing = ::fdopendir(fd);
    if (!listing)
        ::close(fd);
    return listing;
}

std::function<bool(QStringView)> isTheFile(const QString& name)
{
    return [name](QStringView fileName) { return fileName == name; };
}

// The names of the leftovers in the listed folder.
QList<QByteArray> leftoversIn(DIR* listing, const std::function<bool(QStringView fileName)>& isOwnFile)
{
    QList<QByteArray> leftovers;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArrayView name(entry->d_name);
        const std::optional<QByteArrayView> target = targetOfTemporary(name);
        if (!target || !isOwnFile(QFile::decodeName(target->toByteArray())))
            continue;
        // `write` makes only regular files.
        struct stat info { };
        if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            leftovers.append(name.toByteArray());
    }
    return leftovers;
}

// Every byte, or the error that stopped the writing: a full disk often takes a part and then fails.
int writeAll(int fd, QByteArrayView bytes)
{
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        next += written;
        left -= written;
    }
    return 0;
}

} // namespace

std::optional<QString> write(const QString& path, QByteArrayView bytes, int mode, const Replace& replace)
{
    const QByteArray target = QFile::encodeName(path);
    // A fresh name in the same folder, so the rename stays on one file system. O_EXCL and
    // O_NOFOLLOW: never a file that someone else put there.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = temporaryName(target);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
        if (fd < 0 && errno != EEXIST)
            return SystemError::text(errno);
    }
    if (fd < 0)
        return SystemError::text(EEXIST);

    int error = ::fchmod(fd, mode_t(mode & 07777)) == 0 ? 0 : errno;
    if (!error)
        error = writeAll(fd, bytes);
    // A file system may take the bytes and report running out of room only at the flush.
    if (!error && ::fdatasync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return SystemError::text(error);
    }
    std::optional<QString> failure;
    bool emptied = false;
    if (replace) {
        const bool existed = hasEntry(target);
        failure = replace(temporary, target);
        emptied = failure && existed && !hasEntry(target);
    } else if (std::rename(temporary.constData(), target.constData()) != 0) {
        failure = SystemError::text(errno);
    }
    // The new file is whole: when a failed replacement left the name of an entry empty, it is
    // what is left of the record, for the next launch to find.
    if (failure && !emptied)
        ::unlink(temporary.constData());
    return failure;
}

void removeLeftovers(const QString& folder, FolderLink folderLink,
                     const std::function<bool(QStringView fileName)>& isOwnFile)
{
    // Every look and removal below is made relative to the folder as it is opened now, and none
    // of them follows a link.
    DIR* listing = openFolder(folder, folderLink);
    if (!listing)
        return;
    const QList<QByteArray> leftovers = leftoversIn(listing, isOwnFile);
    // Removed once the listing is done: a folder changed while it is read may list entries twice.
    for (const QByteArray& name : leftovers)
        ::unlinkat(::dirfd(listing), name.constData(), 0);
    ::closedir(listing);
}

void removeLeftovers(const QString& path, FolderLink folderLink)
{
    const QFileInfo file(path);
    removeLeftovers(file.path(), folderLink, isTheFile(file.fileName()));
}

bool hasLeftovers(const QString& path, FolderLink folderLink)
{
    const QFileInfo file(path);
    DIR* listing = openFolder(file.path(), folderLink);
    if (!listing)
        return false;
    const bool found = !leftoversIn(listing, isTheFile(file.fileName())).isEmpty();
    ::closedir(listing);
    return found;
}

} // namespace vantory::AtomicFile
