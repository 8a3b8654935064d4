#include "SharedCore/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vantory::RegularFile {

namespace {

bool statRegular(const QByteArray& name, Links links, struct stat& info)
{
    const int result = links == Links::follow ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info);
    return result == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::optional<qint64> size(const QString& path, Links links)
{
    struct stat info { };
    if (!statRegular(QFile::encodeName(path), links, info))
        return std::nullopt;
    return qint64(info.st_size);
}

std::optional<QByteArray> read(const QString& path, Links links, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: a device or a FIFO is never opened at all.
    struct stat info { };
    if (!statRegular(name, links, info) || info.st_size > maxBytes)
        return std::nullopt;
    // O_NONBLOCK and the second look cover an entry swapped in between.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(name.constData(), flags);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
        // One byte more than the size: a file that grew past the bound while it was read shows.
        const qint64 limit = maxBytes == std::numeric_limits<qint64>::max() ? maxBytes : maxBytes + 1;
        QByteArray buffer(qsizetype(std::min<qint64>(qint64(info.st_size) + 1, limit)), Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        for (;;) {
            if (filled == buffer.size()) {
                if (buffer.size() >= limit) {
                    failed = true;
                    break;
                }
                buffer.resize(qsizetype(std::min<qint64>(qint64(buffer.size()) * 2, limit)));
            }
            const ssize_t got = ::read(fd, buffer.data() + filled, size_t(buffer.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            filled += got;
        }
        if (!failed && filled <= maxBytes) {
            buffer.truncate(filled);
            bytes = std::move(buffer);
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace vantory::RegularFile
