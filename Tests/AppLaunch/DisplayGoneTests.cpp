// A launch whose display goes: its X connection cut (as `xkill` cuts it) or its X server ended (as
// at a logout on many X11 desktops). Each copy must end with status 1, never by a signal: Qt's X11
// platform calls `exit(1)` from its event loop, where it stands, beside the application's threads
// still at work, beside which no finalizer may run; a cut while Qt sets up its platform makes it
// give up with a fatal error, and a request written on the cut connection raises SIGPIPE. The
// finalizer probe preloaded into each copy (Helpers/FinalizerProbe.c) makes any finalizer that runs
// beside a thread end the copy by a signal, every time. Also a stop signal that comes while a launch
// waits for its X server, before its Qt application exists.

#include "AppLaunch/AppLaunchTest.h"
#include "AppLaunch/X11ServerProcess.h"

#include "TestSupport/ProcessEnd.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTest>

#include <cstdio>

using namespace vantory;

namespace {

// Runs as AppLaunchTests.DisplayGone, and AppLaunchTests.DisplayServerEnded (the one test that ends
// the session's X server), on a bus where the calendar store starts on demand, so that its reader
// is at work in many of the ends.
class AppLaunchDisplayGoneTest : public AppLaunchTest {
protected:
    // The window Qt's X11 platform makes on its connection as the application starts; 0 while none
    // is on the display.
    xcb_window_t qtSelectionOwner()
    {
        const xcb_atom_t netName = finder_.atom("_NET_WM_NAME"), utf8 = finder_.atom("UTF8_STRING");
        for (const xcb_window_t window : finder_.windows())
            if (finder_.property(window, netName, utf8).startsWith("Qt Selection Owner for "))
                return window;
        return 0;
    }

    // Whether the copy said that its display went: Qt's event loop found its connection broken, or
    // Qt could not make its platform, its connection broken while it set it up.
    static void expectEndedForItsLostDisplay(const QString& log)
    {
        EXPECT_TRUE(log.contains(QStringLiteral("The X11 connection broke"))
                    || log.contains(QStringLiteral("no Qt platform plugin could be initialized")))
            << "the copy did not end for its lost display; its log:\n"
            << log.toStdString();
    }
};

} // namespace

// The delays only spread the cuts over the launch; what each launch must do is end with status 1,
// never by a signal, whatever it was doing.
TEST_F(AppLaunchDisplayGoneTest, ACutConnectionEndsWithStatusOneAtAnyMoment)
{
    enum class From { qtConnection, busName };
    enum class Way { cutConnection, stopSignal };
    const struct {
        From from;
        int delayMSecs;
        Way way;
    } moments[] = {
        {From::qtConnection, 0, Way::cutConnection},
        {From::qtConnection, 20, Way::cutConnection},
        {From::qtConnection, 150, Way::cutConnection},
        {From::busName, 0, Way::cutConnection},
        {From::busName, 300, Way::cutConnection},
        {From::busName, 1000, Way::cutConnection},
        {From::busName, 2500, Way::cutConnection},
        // After the three seconds without a panel: the list is open, the notice sent.
        {From::busName, 4000, Way::cutConnection},
        // The probe does not end a copy that ends as a logout ends it.
        {From::busName, 500, Way::stopSignal},
    };
    for (const auto& moment : moments) {
        const QString name = QStringLiteral("%1 %2 ms after %3")
                                 .arg(moment.way == Way::cutConnection ? QStringLiteral("its X connection cut")
                                                                       : QStringLiteral("the stop signal"))
                                 .arg(moment.delayMSecs)
                                 .arg(moment.from == From::qtConnection ? QStringLiteral("Qt connected to the display")
                                                                        : QStringLiteral("it owns its bus name"));
        SCOPED_TRACE(name.toStdString());
        // The server drops an ended copy's windows in its own time: only the new copy's may be found.
        ASSERT_TRUE(QTest::qWaitFor([&] { return qtSelectionOwner() == 0; }, patience))
            << "an earlier copy's Qt window stays on the display";
        QElapsedTimer sinceStart;
        sinceStart.start();
        QProcess* app = start(probedEnvironment());
        xcb_window_t owner = 0;
        const bool connected = QTest::qWaitFor(
            [&] {
                owner = qtSelectionOwner();
                return owner != 0 || app->state() == QProcess::NotRunning;
            },
            patience);
        if (!connected || owner == 0) {
            ADD_FAILURE() << "Qt's window never came on the display; " << outcome(app);
            continue;
        }
        if (moment.from == From::busName && !waitForApplicationName(app)) {
            ADD_FAILURE() << "the copy never owned its bus name; " << outcome(app);
            continue;
        }
        QTest::qWait(moment.delayMSecs);
        const qint64 endedAt = sinceStart.elapsed();
        QString log;
        if (moment.way == Way::stopSignal) {
            EXPECT_TRUE(test::endsOnStopSignal(*app, quitPatience, &log));
        } else {
            // The window's client is the copy's Qt connection while the copy runs (as far as this
            // process has seen); one that has ended leaves the check, which says how.
            if (app->state() != QProcess::NotRunning) {
                EXPECT_TRUE(finder_.killClient(owner)) << "the server did not cut the connection";
            }
            EXPECT_TRUE(test::endsWithStatus(*app, 1, quitPatience, &log));
            expectEndedForItsLostDisplay(log);
        }
        expectProbeWasIn(log);
        std::printf("[ measured ] %s: %lld ms after the start, %s %lld ms later\n", name.toUtf8().constData(),
                    static_cast<long long>(endedAt), test::describeEnd(*app).toUtf8().constData(),
                    static_cast<long long>(sinceStart.elapsed() - endedAt));
    }
}

// A stop signal that comes while the launch waits for its X server (the server frozen), before its
// Qt application exists: handled once the launch's event loop runs, it quits it in order.
TEST_F(AppLaunchDisplayGoneTest, AStopSignalWhileTheLaunchWaitsForItsXServerEndsWithStatusZero)
{
    test::X11ServerProcess server;
    ASSERT_EQ(server.error(), QString());
    QProcess* app = nullptr;
    {
        // Until the server goes on, this process sends it nothing: it would wait as well.
        ASSERT_TRUE(server.freeze());
        const auto resume = qScopeGuard([&] { server.resume(); });
        app = start(false);
        ASSERT_TRUE(waitUntilCatchesStopSignal(app, patience))
            << "the launch never caught the stop signal; " << outcome(app);
        // Still at its first connection to the display: Qt's application, whose X11 platform reads
        // its connection in a thread of its own, is not made yet.
        EXPECT_EQ(threadCount(app->processId()), 1) << "the launch went on beside a frozen X server";
        app->terminate();
    }
    QString log;
    EXPECT_TRUE(test::endsWithStatus(*app, 0, patience, &log));
}

// Runs alone in its session (AppLaunchTests.DisplayServerEnded): the session's X server ends.
TEST_F(AppLaunchDisplayGoneTest, TheXServerEndedEndsTheCopyWithStatusOne)
{
    if (qEnvironmentVariable("VANTORY_TEST_ENDS_X_SERVER") != QLatin1String("1"))
        GTEST_SKIP() << "ends the session's X server: runs as AppLaunchTests.DisplayServerEnded, in a session of "
                        "its own";
    test::X11ServerProcess server;
    ASSERT_EQ(server.error(), QString());
    QProcess* app = start(probedEnvironment());
    ASSERT_TRUE(waitForApplicationName(app)) << "the copy never owned its bus name; " << outcome(app);
    ASSERT_TRUE(server.terminate());
    EXPECT_TRUE(server.waitForEnd(patience)) << "the X server did not end";
    QString log;
    EXPECT_TRUE(test::endsWithStatus(*app, 1, quitPatience, &log));
    expectEndedForItsLostDisplay(log);
    expectProbeWasIn(log);
}
