#include "HeedingFolderModes.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace vantory::test {

namespace {

// The thread's own capabilities without the two that pass over folder modes; glibc has no call
// for one thread alone, the system call is one.
std::optional<QString> dropRightsOverModes()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return QStringLiteral("reading the capabilities failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    if (::syscall(SYS_capset, &header, data) != 0)
        return QStringLiteral("dropping capabilities failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
}

} // namespace

std::optional<QString> runHeedingFolderModes(const std::function<void()>& body)
{
    std::optional<QString> failure;
    std::thread thread([&] {
        failure = dropRightsOverModes();
        if (!failure)
            body();
    });
    thread.join();
    return failure;
}

} // namespace vantory::test
