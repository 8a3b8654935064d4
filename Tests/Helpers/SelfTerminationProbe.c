// Preloaded (LD_PRELOAD) into the vantory executable by the launch tests of the session bus's end, so
// that a stop signal the process raises at itself shows, whichever thread raises it and whether or not
// the quit it asks for comes first. GIO raises SIGTERM so (`raise`) when the bus of a connection made
// with exit-on-close goes; the application's own quit never does. Each such raise is said on standard
// error before it goes on as asked. It says on loading that it is in, so that a test can tell it was
// in the process it checks.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

static void say(const char* text)
{
    ssize_t written = write(STDERR_FILENO, text, strlen(text));
    (void)written;
}

int raise(int signalNumber)
{
    if (signalNumber == SIGTERM)
        say("self-termination probe: the process raised SIGTERM at itself\n");
    int (*next)(int) = (int (*)(int))dlsym(RTLD_NEXT, "raise");
    return next ? next(signalNumber) : -1;
}

__attribute__((constructor)) static void announce(void)
{
    say("self-termination probe: in\n");
}
