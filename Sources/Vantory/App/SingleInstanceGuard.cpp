/*
 * Prepares the folder for the lock file and holds an flock on that file through descriptor_, which
 * is -1 except while the lock is owned. make() only builds the path; acquire() or acquireWithin()
 * takes the lock, and release() or the destructor gives it up.
 */
#include "Vantory/App/SingleInstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantory {

std::optional<SingleInstanceGuard> SingleInstanceGuard::make(const QString& identifier, const QString& dataFolder)
{
    if (dataFolder.isEmpty())
        return std::nullopt;
    const QString folder = dataFolder + QStringLiteral("/Vantory");
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            return std::nullopt;
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return SingleInstanceGuard(folder + QLatin1Char('/') + identifier + QStringLiteral(".lock"));
}

std::optional<SingleInstanceGuard> SingleInstanceGuard::make(const QString& identifier)
{
    return make(identifier, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

// Leaves -1 in the source, so its destructor cannot release the lock that has moved here.
SingleInstanceGuard::SingleInstanceGuard(SingleInstanceGuard&& other) noexcept
    : lockPath_(std::move(other.lockPath_)),
      descriptor_(std::exchange(other.descriptor_, -1))
{
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

bool SingleInstanceGuard::acquire()
{
    return acquireWithin(0);
}

bool SingleInstanceGuard::acquireWithin(int msecs, const std::function<bool()>& keepWaiting)
{
    // Opening the file again would give a separate lock owner, and flock would then conflict with
    // the lock this object already holds.
    if (descriptor_ >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // flock has no time limit of its own; the wait is short and happens only when a start finds the
    // lock held and no copy answering, before anything else runs.
    constexpr auto pollInterval = std::chrono::milliseconds(25);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            descriptor_ = fd;
            return true;
        }
        if (errno == EINTR)
            continue;
        // Only a lock held elsewhere is worth waiting for. With 0 ms the deadline has passed after
        // the first try; with 60 ms the tries come at about 0, 25, 50 and 75 ms, so the wait can
        // overrun by up to one interval.
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
        // Asked after the sleep, so a no ends the wait without another try.
        if (keepWaiting && !keepWaiting()) {
            ::close(fd);
            return false;
        }
    }
}

void SingleInstanceGuard::release()
{
    if (descriptor_ < 0)
        return;
    ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
    // Makes a second release() do nothing and lets acquire() open the file anew.
    descriptor_ = -1;
}

} // namespace vantory
