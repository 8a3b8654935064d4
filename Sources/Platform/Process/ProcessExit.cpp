#include "Platform/Process/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <unistd.h>

namespace vantory::ProcessExit {

int otherThreads()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(tasks);
    return count - 1;
}

void end(int status)
{
    // Unknown counts as running: only a certain "none" lets the finalizers run.
    if (otherThreads() == 0)
        std::exit(status);
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace vantory::ProcessExit
