#include "Platform/Process/ProcessExit.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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

// Starts a thread that stays at work until the process ends.
void leaveAThreadRunning()
{
    std::mutex mutex;
    std::condition_variable started;
    bool running = false;
    std::thread([&] {
        {
            const std::lock_guard lock(mutex);
            running = true;
        }
        started.notify_one();
        for (;;)
            ::pause();
    }).detach();
    std::unique_lock lock(mutex);
    started.wait(lock, [&] { return running; });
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
