#include "Platform/Process/DisplayLoss.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/socket.h>
#include <unistd.h>

using namespace vantory;

namespace {

// A GUI application object on the platform named, as main makes one, then a fatal error. In a forked
// child, beside the test program's own application object, which the child never uses again.
void makeGuiApplication(const char* platform)
{
    qputenv("QT_QPA_PLATFORM", platform);
    static int argc = 1;
    static char name[] = "vantory";
    static char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    qFatal("a fault once the platform is made");
}

} // namespace

// Each case in a child forked from the test thread.
TEST(DisplayLossTests, AFatalErrorOfQtsBeforeItsPlatformIsMadeEndsWithTheStatus)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // No display to connect to, as when it went away between main's look and Qt's connection: Qt
    // cannot make its platform, and says so before it would abort.
    EXPECT_EXIT(
        {
            DisplayLoss::endWithStatus(1);
            qunsetenv("DISPLAY");
            qunsetenv("WAYLAND_DISPLAY");
            makeGuiApplication("xcb");
        },
        testing::ExitedWithCode(1), "no Qt platform plugin could be initialized");
    // A fatal error once the platform is made is a fault of its own: the process still ends by the
    // signal, as a crash does.
    EXPECT_EXIT(
        {
            DisplayLoss::endWithStatus(1);
            makeGuiApplication("offscreen");
        },
        testing::KilledBySignal(SIGABRT), "a fault once the platform is made");
}

// xcb writes its requests on the X connection without asking the kernel to spare it SIGPIPE: once
// the server has cut the connection, the next request would end the process by the signal.
TEST(DisplayLossTests, AWriteToAConnectionWhoseOtherEndWentFailsWithoutEndingTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            DisplayLoss::endWithStatus(1);
            int ends[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
                std::fputs("no socket pair\n", stderr);
                std::_Exit(1);
            }
            ::close(ends[1]);
            if (::write(ends[0], "request", 7) >= 0 || errno != EPIPE) {
                std::fputs("the write did not fail with EPIPE\n", stderr);
                std::_Exit(1);
            }
            // Caught, not ignored: a program started from here gets the default again.
            struct sigaction now { };
            ::sigaction(SIGPIPE, nullptr, &now);
            if (now.sa_handler == SIG_IGN || now.sa_handler == SIG_DFL) {
                std::fputs("SIGPIPE is not caught by a handler\n", stderr);
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}
