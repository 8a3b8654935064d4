/*
 * Mounts a small tmpfs over a folder and can fill it until writes fail for lack of space. The
 * constructor first moves the thread into a private mount namespace, then makes the folder and
 * mounts on it; the first step that fails leaves its reason in unavailable_ and mounted_ false,
 * and fill and the destructor then do no work. Construct and destroy it on the same thread, since
 * the mount exists in that thread's namespace.
 */
#include "TestSupport/SmallFileSystem.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantory::test {

namespace {

// Reads errno, so it must be called right after the call that failed.
QString lastError(const char* what)
{
    return QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Once per thread: the thread's own mount namespace, its mounts private, so that nothing mounted
// in it is propagated back to the machine's namespace.
std::optional<QString> enterPrivateMountNamespace()
{
    // The outer optional says whether this thread has tried yet; the inner one holds the reason it
    // failed, or nothing on success. A failure is remembered too and not tried again.
    thread_local std::optional<std::optional<QString>> entered;
    if (entered)
        return *entered;
    if (::geteuid() != 0)
        entered = QStringLiteral("only root may mount a file system (CI runs the tests as root)");
    else if (::unshare(CLONE_NEWNS) != 0)
        entered = lastError("unshare(CLONE_NEWNS)");
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        entered = lastError("making the mounts private");
    else
        entered = std::optional<QString>();
    return *entered;
}

} // namespace

SmallFileSystem::SmallFileSystem(const QString& folder, qint64 bytes) : folder_(folder)
{
    if ((unavailable_ = enterPrivateMountNamespace()))
        return;
    if (!QDir().mkpath(folder_)) {
        unavailable_ = QStringLiteral("could not make %1").arg(folder_);
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("vantory-test", QFile::encodeName(folder_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        != 0) {
        unavailable_ = lastError("mounting a tmpfs");
        return;
    }
    mounted_ = true;
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallFileSystem::fill(qint64 leaveFree)
{
    if (!mounted_)
        return false;
    const QByteArray path = QFile::encodeName(folder_ + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray chunk(4096, 'f');
    qint64 size = 0;
    bool full = false;
    for (;;) {
        const ssize_t written = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (written > 0) {
            size += written;
            continue;
        }
        full = written < 0 && errno == ENOSPC;
        break;
    }
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    // Rounded up to whole pages, as a tmpfs hands out space by the page: with 4096-byte pages,
    // 5000 gives 9095 / 4096 = 2 pages, 8192 bytes, and 0 stays 0.
    const qint64 freed = (leaveFree + page - 1) / page * page;
    // Asking for more than was written empties the file rather than passing a negative length.
    const bool freedAsked = ::ftruncate(fd, std::max<qint64>(0, size - freed)) == 0;
    ::close(fd);
    return full && freedAsked;
}

} // namespace vantory::test
