#include "Platform/Process/ProcessExit.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

using namespace vantory;

namespace {

// A finalizer that ends the process with a status of its own, so that the status tells whether the
// finalizers ran.
void addTellingFinalizer()
{
    std::atexit([] { ::_exit(9); });
}

// Starts a thread that stays at work until the process ends. What the two threads share is held by
// both: the thread may still be inside its notify when this returns.
void leaveAThreadRunning()
{
    struct Start {
        std::mutex mutex;
        std::condition_variable started;
        bool running = false;
    };
    const auto start = std::make_shared<Start>();
    std::thread([start] {
        {
            const std::lock_guard lock(start->mutex);
            start->running = true;
        }
        start->started.notify_one();
        for (;;)
            ::pause();
    }).detach();
    std::unique_lock lock(start->mutex);
    start->started.wait(lock, [&] { return start->running; });
}

// A finalizer that says on standard error that it ran, and ends the process by a signal when it runs
// beside another thread: what freeing a static does, sooner or later, to a thread still using it.
void runAsFinalizer(const char* said)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, said, std::strlen(said));
    if (ProcessExit::otherThreads() != 0)
        std::abort();
}

// A function-local static made late, as the application's are made on first use: its destructor is
// registered then, after every finalizer registered at the start.
struct LateStatic {
    ~LateStatic() { runAsFinalizer("the late static's destructor ran\n"); }
};

void makeLateStatic()
{
    static LateStatic made;
}

// A finalizer registered early, as a library's: it runs after the late static's destructor. It
// ends the child there, with the status and its output flushed, so that the finalizers the test
// program had registered before the fork (for threads the child does not have) never run in it.
void addEarlyFinalizer()
{
    ::on_exit(
        [](int status, void*) {
            runAsFinalizer("the early finalizer ran\n");
            std::fflush(nullptr);
            ::_exit(status);
        },
        nullptr);
}

} // namespace

TEST(ProcessExitTests, OtherThreadsAreCounted)
{
    const int before = ProcessExit::otherThreads();
    ASSERT_GE(before, 0) << "the process's threads cannot be read";
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool done = false;
    std::thread other([&] {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    EXPECT_EQ(ProcessExit::otherThreads(), before + 1);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    other.join();
}

// Each case runs in a child forked from the test thread alone, so that no thread of the test
// program's own is in it.
TEST(ProcessExitTests, TheFinalizersRunOnlyWhenNoOtherThreadIsLeft)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            addTellingFinalizer();
            ProcessExit::end(3);
        },
        testing::ExitedWithCode(9), "")
        << "with no other thread, the finalizers run";
    EXPECT_EXIT(
        {
            addTellingFinalizer();
            leaveAThreadRunning();
            ProcessExit::end(3);
        },
        testing::ExitedWithCode(3), "")
        << "beside a thread at work, no finalizer runs and the status stands";
    // What was written but still buffered reaches its stream all the same.
    EXPECT_EXIT(
        {
            leaveAThreadRunning();
            static char buffer[256];
            std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
            std::fputs("written before the end", stderr);
            ProcessExit::end(0);
        },
        testing::ExitedWithCode(0), "written before the end");
}

// A library ends the process with a plain `exit` of its own where it stands (Qt's X11 platform, in
// its event loop, when the display goes): once the guard is in, that `exit` goes by the same rule
// as `ProcessExit::end`, the finalizers of statics made later included. Each case in a child forked
// from the test thread alone.
TEST(ProcessExitTests, AnyExitAfterTheGuardRunsTheFinalizersOnlyWhenNoOtherThreadIsLeft)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    enum class Ending { plainExit, end };
    const char* const allRan = "the late static's destructor ran\nthe early finalizer ran\nwritten before the end";
    const struct {
        const char* name;
        Ending ending;
        bool threadAtWork;
        // What reaches standard error; beside a thread, a finalizer that ran would end the child by
        // a signal.
        const char* written;
    } cases[] = {
        {"a plain exit beside a thread at work", Ending::plainExit, true, "written before the end"},
        {"ProcessExit::end beside a thread at work", Ending::end, true, "written before the end"},
        {"a plain exit with no other thread", Ending::plainExit, false, allRan},
        {"ProcessExit::end with no other thread", Ending::end, false, allRan},
    };
    for (const auto& ending : cases) {
        SCOPED_TRACE(ending.name);
        EXPECT_EXIT(
            {
                static char buffer[256];
                std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
                addEarlyFinalizer();
                ProcessExit::guardEveryExit();
                makeLateStatic();
                if (ending.threadAtWork)
                    leaveAThreadRunning();
                std::fputs("written before the end\n", stderr);
                if (ending.ending == Ending::plainExit)
                    std::exit(3);
                ProcessExit::end(3);
            },
            testing::ExitedWithCode(3), ending.written);
    }
}
