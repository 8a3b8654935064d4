#include "Vantory/App/SingleInstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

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
    if (descriptor_ >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return false;
    }
    descriptor_ = fd;
    return true;
}

void SingleInstanceGuard::release()
{
    if (descriptor_ < 0)
        return;
    ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
    descriptor_ = -1;
}

} // namespace vantory
