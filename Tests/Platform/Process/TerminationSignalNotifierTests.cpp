#include "Platform/Process/TerminationSignalNotifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

using namespace vantory;

TEST(TerminationSignalNotifierTests, TermAndIntArriveInTheEventLoopAndOldHandlersReturn)
{
    struct sigaction before { };
    ::sigaction(SIGTERM, nullptr, &before);
    QList<int> received;
    {
        TerminationSignalNotifier notifier;
        ASSERT_TRUE(notifier.isInstalled());
        QObject::connect(&notifier, &TerminationSignalNotifier::terminationRequested,
                         [&](int n) { received.append(n); });
        ::raise(SIGTERM);
        ::raise(SIGINT);
        // The handler only wrote to the pipe: nothing is delivered outside the event loop.
        EXPECT_TRUE(received.isEmpty());
        QElapsedTimer waited;
        waited.start();
        while (received.size() < 2 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT}));

        // A second notifier while one is installed installs nothing.
        TerminationSignalNotifier second;
        EXPECT_FALSE(second.isInstalled());
    }
    struct sigaction after { };
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// Caught for the whole process (as main does first): a signal that comes before any notifier waits
// for the first one, and one that comes after the last is gone ends nothing. In a child forked from
// the test thread, since the catch lasts as long as the process.
TEST(TerminationSignalNotifierTests, CaughtForTheProcessASignalWaitsForTheNotifierAndNeverEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            if (!TerminationSignalNotifier::catchForTheProcess())
                ::_exit(2);
            ::raise(SIGTERM);
            QList<int> received;
            {
                TerminationSignalNotifier notifier;
                if (!notifier.isInstalled())
                    ::_exit(3);
                QObject::connect(&notifier, &TerminationSignalNotifier::terminationRequested,
                                 [&](int n) { received.append(n); });
                QElapsedTimer waited;
                waited.start();
                while (received.isEmpty() && waited.elapsed() < 30'000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
            if (received != QList<int>{SIGTERM})
                ::_exit(4);
            ::raise(SIGTERM);
            ::raise(SIGINT);
            ::_exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// The terminal's hang-up quits as a termination does; an interrupt or hang-up the application was
// started with ignored (a shell's background job, nohup) stays ignored, while a termination is caught
// whatever it inherited. Each case in a child forked from the test thread, which inherits the
// disposition as a started application would; what reaches the notifier is read after a SIGTERM
// raised behind the signal in question, which the pipe delivers in order.
TEST(TerminationSignalNotifierTests, HangUpQuitsAndAnInheritedIgnoreOfInterruptOrHangUpStays)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        int signalNumber;
        bool inheritedIgnored;
        bool caught;
    };
    const Case cases[] = {
        {SIGHUP, false, true}, {SIGHUP, true, false}, {SIGINT, false, true},
        {SIGINT, true, false}, {SIGTERM, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signalNumber
                                        << (c.inheritedIgnored ? ", inherited ignored" : ", inherited default"));
        EXPECT_EXIT(
            {
                ::signal(c.signalNumber, c.inheritedIgnored ? SIG_IGN : SIG_DFL);
                if (!TerminationSignalNotifier::catchForTheProcess())
                    ::_exit(2);
                struct sigaction now { };
                ::sigaction(c.signalNumber, nullptr, &now);
                if ((now.sa_handler == SIG_IGN) == c.caught)
                    ::_exit(3);
                TerminationSignalNotifier notifier;
                QList<int> received;
                QObject::connect(&notifier, &TerminationSignalNotifier::terminationRequested,
                                 [&](int n) { received.append(n); });
                ::raise(c.signalNumber);
                if (c.signalNumber != SIGTERM)
                    ::raise(SIGTERM);
                QElapsedTimer waited;
                waited.start();
                while (!received.contains(SIGTERM) && waited.elapsed() < 30'000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                QList<int> expected;
                if (c.caught && c.signalNumber != SIGTERM)
                    expected.append(c.signalNumber);
                expected.append(SIGTERM);
                ::_exit(received == expected ? 0 : 4);
            },
            testing::ExitedWithCode(0), "");
    }
}
