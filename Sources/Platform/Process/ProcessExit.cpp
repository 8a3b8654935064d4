#include "Platform/Process/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <unistd.h>

namespace vantory::ProcessExit {

namespace {

void endBesideOtherThreads(int status, void*)
{
    // Unknown counts as running: only a certain "none" lets the finalizers run.
    if (otherThreads() == 0)
        return;
    std::fflush(nullptr);
    ::_exit(status);
}

// glibc's `exit` first destroys the calling thread's `thread_local` objects, then runs the
// finalizers, newest first. So the destructor of one made at main's start runs at the very start of
// any `exit` on that thread, and the handler it registers is newer than every finalizer, those of
// function-local statics made late included: it runs before all of them, and is given the status.
struct ExitGuard {
    ExitGuard() = default;
    ExitGuard(const ExitGuard&) = delete;
    ExitGuard& operator=(const ExitGuard&) = delete;
    ~ExitGuard() { ::on_exit(endBesideOtherThreads, nullptr); }
};

} // namespace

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

void guardEveryExit()
{
    // Made once per thread, when control first passes here.
    thread_local const ExitGuard guard;
}

void end(int status)
{
    guardEveryExit();
    std::exit(status);
}

} // namespace vantory::ProcessExit
