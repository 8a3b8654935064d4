// Preloaded (LD_PRELOAD) into a calendar factory that a test starts itself, for the test of a change
// watch whose view has not yet taken what its calendar holds. A started view takes the calendar's
// contents on a thread of its own, and an event created before it has is among those contents, which
// the view does not report, nor the event afterwards. The first view to start waits, before it takes
// them, until an event is created in the factory after that moment, so that the event is created in
// between, every time.
//
// It says on standard output when the view starts to wait ("a view waits to take the calendar's
// contents") and when it goes on ("the view takes them after an event was created").
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdbool.h>
#include <string.h>
#include <unistd.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t createdOne = PTHREAD_COND_INITIALIZER;
static bool heldOnce;
static unsigned long created;

static void say(const char* line)
{
    ssize_t written = write(STDOUT_FILENO, line, strlen(line));
    (void)written;
}

// libedata-cal's; the local backend asks for it first when it starts a view, on the view's own thread.
void* e_data_cal_view_get_sexp(void* view)
{
    void* (*next)(void*) = (void* (*)(void*))dlsym(RTLD_NEXT, "e_data_cal_view_get_sexp");
    pthread_mutex_lock(&lock);
    if (!heldOnce) {
        heldOnce = true;
        const unsigned long before = created;
        say("a view waits to take the calendar's contents\n");
        while (created == before)
            pthread_cond_wait(&createdOne, &lock);
        say("the view takes them after an event was created\n");
    }
    pthread_mutex_unlock(&lock);
    return next ? next(view) : NULL;
}

// libedata-cal's; the local backend calls it once an event it created is stored.
void e_cal_backend_notify_component_created(void* backend, void* component)
{
    void (*next)(void*, void*) = (void (*)(void*, void*))dlsym(RTLD_NEXT, "e_cal_backend_notify_component_created");
    if (next)
        next(backend, component);
    pthread_mutex_lock(&lock);
    ++created;
    pthread_cond_broadcast(&createdOne);
    pthread_mutex_unlock(&lock);
}
