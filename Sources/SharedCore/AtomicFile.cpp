#include "SharedCore/AtomicFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vantory::AtomicFile {

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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

std::optional<QString> write(const QString& path, QByteArrayView bytes, int mode, const BeforeReplace& beforeReplace)
{
    const QByteArray target = QFile::encodeName(path);
    // A fresh name in the same folder, so the rename stays on one file system. O_EXCL and
    // O_NOFOLLOW: never a file that someone else put there.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = target + ".tmp-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
        if (fd < 0 && errno != EEXIST)
            return reason(errno);
    }
    if (fd < 0)
        return reason(EEXIST);

    int error = ::fchmod(fd, mode_t(mode & 07777)) == 0 ? 0 : errno;
    if (!error)
        error = writeAll(fd, bytes);
    // A file system may take the bytes and report running out of room only at the flush.
    if (!error && ::fdatasync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    std::optional<QString> refused;
    if (!error && beforeReplace)
        refused = beforeReplace();
    if (!error && !refused && std::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error || refused) {
        ::unlink(temporary.constData());
        return refused ? refused : reason(error);
    }
    return std::nullopt;
}

} // namespace vantory::AtomicFile
