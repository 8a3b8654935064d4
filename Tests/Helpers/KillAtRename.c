// Preloaded (LD_PRELOAD) into a process by the tests of writes cut off half-way.
//
// VANTORY_KILL_AT_RENAME=before:<pattern> or after:<pattern> ends the process with SIGKILL just
// before, or just after, a rename, an exchange of two names or a hard link whose new name's last
// part matches the shell pattern: the moment a kill or a power cut may come.
//
// VANTORY_FAIL_RENAME=<pattern> makes every rename, exchange or hard link onto such a name fail
// with EIO, as on a failing disk.
//
// VANTORY_FILE_SYSTEM_WITHOUT=link,exchange,times makes the process's file system one without hard
// links (EPERM, as on exFAT) and without exchanging two names (EINVAL, as on exFAT and many FUSE
// file systems), or one whose times tell no change from another (stat and lstat give every time as
// the same whole second, as a file system with one-second times does within one second: ext2 with
// small inodes, FAT, some network file systems), or any of them.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static bool lacks(const char* feature)
{
    const char* list = getenv("VANTORY_FILE_SYSTEM_WITHOUT");
    const size_t length = strlen(feature);
    for (const char* item = list; item && *item;) {
        const char* end = strchr(item, ',');
        const size_t size = end ? (size_t)(end - item) : strlen(item);
        if (size == length && strncmp(item, feature, length) == 0)
            return true;
        item = end ? end + 1 : NULL;
    }
    return false;
}

static void killAt(const char* moment, const char* newName)
{
    const char* setting = getenv("VANTORY_KILL_AT_RENAME");
    const char* colon = setting ? strchr(setting, ':') : NULL;
    if (!colon || (size_t)(colon - setting) != strlen(moment) || strncmp(setting, moment, strlen(moment)) != 0)
        return;
    const char* slash = strrchr(newName, '/');
    if (fnmatch(colon + 1, slash ? slash + 1 : newName, 0) == 0)
        kill(getpid(), SIGKILL);
}

static bool failing(const char* newName)
{
    const char* pattern = getenv("VANTORY_FAIL_RENAME");
    const char* slash = strrchr(newName, '/');
    return pattern && fnmatch(pattern, slash ? slash + 1 : newName, 0) == 0;
}

// Runs `call` between the two moments; the second comes only when it took effect.
#define BETWEEN_MOMENTS(newName, call)                                                                                 \
    do {                                                                                                               \
        killAt("before", newName);                                                                                     \
        if (failing(newName)) {                                                                                        \
            errno = EIO;                                                                                               \
            return -1;                                                                                                 \
        }                                                                                                              \
        const int result = call;                                                                                       \
        const int error = errno;                                                                                       \
        if (result == 0)                                                                                               \
            killAt("after", newName);                                                                                  \
        errno = error;                                                                                                 \
        return result;                                                                                                 \
    } while (0)

int rename(const char* from, const char* to)
{
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    BETWEEN_MOMENTS(to, real(from, to));
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    int (*real)(int, const char*, int, const char*) =
        (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    BETWEEN_MOMENTS(to, real(fromFolder, from, toFolder, to));
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    if ((flags & RENAME_EXCHANGE) && lacks("exchange")) {
        errno = EINVAL;
        return -1;
    }
    int (*real)(int, const char*, int, const char*, unsigned int) =
        (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    BETWEEN_MOMENTS(to, real(fromFolder, from, toFolder, to, flags));
}

int link(const char* from, const char* to)
{
    if (lacks("link")) {
        errno = EPERM;
        return -1;
    }
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "link");
    BETWEEN_MOMENTS(to, real(from, to));
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    if (lacks("link")) {
        errno = EPERM;
        return -1;
    }
    int (*real)(int, const char*, int, const char*, int) =
        (int (*)(int, const char*, int, const char*, int))dlsym(RTLD_NEXT, "linkat");
    BETWEEN_MOMENTS(to, real(fromFolder, from, toFolder, to, flags));
}

static int withoutTimes(int result, struct stat* info)
{
    if (result == 0 && lacks("times")) {
        const struct timespec second = {1, 0};
        info->st_atim = second;
        info->st_mtim = second;
        info->st_ctim = second;
    }
    return result;
}

int stat(const char* path, struct stat* info)
{
    int (*real)(const char*, struct stat*) = (int (*)(const char*, struct stat*))dlsym(RTLD_NEXT, "stat");
    return withoutTimes(real(path, info), info);
}

int lstat(const char* path, struct stat* info)
{
    int (*real)(const char*, struct stat*) = (int (*)(const char*, struct stat*))dlsym(RTLD_NEXT, "lstat");
    return withoutTimes(real(path, info), info);
}
