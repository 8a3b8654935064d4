// Preloaded (LD_PRELOAD) into the vantory executable by the launch tests of how it ends, so that
// finalizers run beside a live thread show every time, not once in many ends when one of them meets
// a thread at work. Its constructor runs before the application's code and registers a finalizer,
// which therefore runs after every one registered later. When it runs while /proc/self/task shows
// another thread, it says so on standard error and aborts: the process ends by SIGABRT. It says on
// loading that it is in, so that a test can tell it was in the process it checks.
#define _GNU_SOURCE
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void say(const char* text)
{
    ssize_t written = write(STDERR_FILENO, text, strlen(text));
    (void)written;
}

// The process's threads, the calling one included; -1 when they cannot be read.
static int threads(void)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    for (const struct dirent* entry = readdir(tasks); entry; entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

static void probe(void)
{
    const int count = threads();
    if (count == 1) {
        say("finalizer probe: the finalizers ran with no other thread\n");
        return;
    }
    char line[128];
    if (count < 0)
        snprintf(line, sizeof line, "finalizer probe: the finalizers ran, the threads unknown\n");
    else
        snprintf(line, sizeof line, "finalizer probe: the finalizers ran beside %d other threads\n", count - 1);
    say(line);
    abort();
}

__attribute__((constructor)) static void registerProbe(void)
{
    if (atexit(probe) == 0)
        say("finalizer probe: in\n");
}
