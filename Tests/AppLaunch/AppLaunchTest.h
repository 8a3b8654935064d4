#pragma once

#include "AppLaunch/X11WindowTree.h"

#include "TestSupport/BusMonitor.h"
#include "TestSupport/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <string>

#include <sys/types.h>

// The vantory executable started as a user starts it: in a private X11 session with its own bus
// (Tests/TestSupport/run-in-x11-session), with a throw-away home. Each copy a test starts and leaves
// running is ended at the test's end with the stop signal, as a logout ends it, and must end then
// with status 0, not by a signal.
class AppLaunchTest : public ::testing::Test {
protected:
    // How long a start, a window, a log line or an exit may take on a busy machine (a two-core CI
    // running the suite side by side): only what never comes fails.
    static constexpr int patience = 60'000;
    // How long a copy may take to end once asked to quit: far above what a busy machine needs.
    static constexpr int quitPatience = 15'000;
    static inline const QString testWindowTitle = QStringLiteral("Vantory UI Test");

    void SetUp() override;
    void TearDown() override;

    QProcess* start(bool openTestWindow = true);
    // `launcher`: a program and its arguments that start the executable in their place (setpriv).
    QProcess* start(const QProcessEnvironment& environment, const QStringList& launcher = {});

    // The session's environment as a desktop gives it to an application: no Qt platform named (the
    // tests' own QT_QPA_PLATFORM is the harness's), and the test window asked for.
    static QProcessEnvironment sessionEnvironment();
    // The session's environment on the xcb platform, with the finalizer probe preloaded
    // (Helpers/FinalizerProbe.c: a finalizer that aborts when it runs beside another thread).
    static QProcessEnvironment probedEnvironment();
    // Whether the probe was in the copy that wrote `log`.
    static void expectProbeWasIn(const QString& log);

    // Reads the process's standard error into `log` until it holds `text` or the process ends.
    static bool waitForLog(QProcess* process, QString& log, const QString& text, qint64 limit = patience);

    // How long until the test window is on screen; nothing when it did not come within `limit`.
    std::optional<qint64> waitForTestWindow(const QElapsedTimer& since, qint64 limit = patience);

    // How the process ended, and what it logged, for a failure message: one still running is ended
    // first. Its output is read only in the waits, so a test that waited otherwise would show none.
    static std::string outcome(QProcess* process);

    // Waits until the started process catches the stop signal (SIGTERM), as the kernel shows it,
    // looking every fraction of a millisecond: the signal can go the moment the handler is there.
    // False when the process ended first or did not catch it within the limit.
    static bool waitUntilCatchesStopSignal(QProcess* process, int limitMSecs);
    // How many threads the process has; -1 when that cannot be read.
    static int threadCount(qint64 pid);

    // A copy started without a usable display must end at once, by itself, with status 1 and the
    // one line that says why.
    static void expectRefusedStart(QProcess* process, const QString& reason);

    static QString errorLines(const QString& log);

    // One call to the running copy that its main thread answers (it introspects the object a later
    // start calls), sent on `bus`. What the copy did on its main thread before it took the call is done
    // when the answer comes (a window it shows is mapped before show() returns), and what it sent to
    // that connection before its answer has come in and been handled before the answer is.
    static bool roundTripThroughApplication(QDBusConnection& bus);
    // Waits until the process owns the application's name on the session bus (or on `bus`), which a
    // launch takes after it has shown the windows it opens at once. An earlier copy that has ended
    // may still be named for a moment.
    static bool waitForApplicationName(const QProcess* process,
                                       const QDBusConnection& bus = QDBusConnection::sessionBus());

    // The calendar store's reads of a calendar's events, and every answer, as the bus passes them on.
    static QStringList calendarReadRules();
    // Whether the calendar store has answered a read of a calendar's events.
    static bool storeAnsweredARead(const vantory::test::BusMonitor& bus);

    // A call to the status item's exported menu (com.canonical.dbusmenu) of the copy `pid`, as a
    // panel host sends it.
    static QDBusMessage callMenu(qint64 pid, const QString& method, const QVariantList& arguments);
    // The status item's menu entry with this label, from its exported dbusmenu; 0 when absent.
    static int menuEntry(qint64 pid, const QString& label);

    // The session's keyring daemon, stopped until this goes: every call then waits for its D-Bus
    // time-out. `calls` sees each call made to the daemon from then on, by either of its names.
    struct StoppedKeyring {
        pid_t daemon = 0;
        std::optional<vantory::test::BusMonitor> calls;
        ~StoppedKeyring();
    };
    static void stopKeyring(StoppedKeyring& stopped);

    // The viewable windows of the display with this title.
    static int countViewable(vantory::test::X11WindowTree& tree, const QString& title);
    // Whether another process holds the lock on the file.
    static bool isLocked(const QString& path);

    vantory::test::TemporaryHome home_;
    vantory::test::X11WindowTree finder_;
    QList<QProcess*> processes_;
};
