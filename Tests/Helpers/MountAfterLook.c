// Preloaded (LD_PRELOAD) into a process by the tests of a folder that comes back between two looks
// at it, as a disk mounted late does while the application starts.
//
// VANTORY_MOUNT_AFTER_LOOK_AT=<path> VANTORY_MOUNT_FROM=<from> VANTORY_MOUNT_TO=<to>: right after
// the first stat() of exactly <path> that fails, <from> is renamed to <to>, once. It then says
// "mounted <to>" on standard error, so that a test whose process never looked there can tell.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static bool mounted = false;

int stat(const char* path, struct stat* info)
{
    int (*real)(const char*, struct stat*) = (int (*)(const char*, struct stat*))dlsym(RTLD_NEXT, "stat");
    const int result = real(path, info);
    const int error = errno;
    const char* watched = getenv("VANTORY_MOUNT_AFTER_LOOK_AT");
    if (result != 0 && !mounted && watched && strcmp(path, watched) == 0) {
        mounted = true;
        const char* from = getenv("VANTORY_MOUNT_FROM");
        const char* to = getenv("VANTORY_MOUNT_TO");
        if (from && to && rename(from, to) == 0)
            fprintf(stderr, "mounted %s\n", to);
    }
    errno = error;
    return result;
}
