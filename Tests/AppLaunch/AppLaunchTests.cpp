// The vantory executable started as a user starts it: in a private X11 session with its own bus,
// on which the calendar store starts on demand.

#include "AppLaunch/AppLaunchTest.h"

#include "Acceptance/AccessibilityBus.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedTestServer.h"
#include "LauncherCore/CalendarLinks/Feeds/TlsLoopbackFront.h"
#include "Platform/DBus/FakeNotificationServer.h"
#include "VantoryDBus/FakeStatusNotifierWatcher.h"

#include "Platform/Secret/KeychainCalendarLinkSecretStore.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "TestSupport/BusMonitor.h"
#include "TestSupport/CalendarLinkSecretPrinters.h"
#include "TestSupport/ProcessEnd.h"
#include "TestSupport/Screenshots.h"
#include "TestSupport/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace vantory;

TEST_F(AppLaunchTest, StartsOnceShowsTheTestWindowAndQuitsInOrderOnTerm)
{
    const QString lockPath = home_.dataHome() + QStringLiteral("/Vantory/com.vantory.app.lock");
    test::BusMonitor store(calendarReadRules());
    ASSERT_TRUE(store.waitUntilWatching(patience)) << "dbus-monitor did not start (scripts/deps installs dbus)";
    QElapsedTimer clock;
    clock.start();
    QProcess* first = start();
    ASSERT_TRUE(first->waitForStarted());
    const std::optional<qint64> shownAfter = waitForTestWindow(clock);
    ASSERT_TRUE(shownAfter) << outcome(first);
    std::printf("[ measured ] test window on screen %lld ms after the start\n", static_cast<long long>(*shownAfter));
    RecordProperty("testWindowMilliseconds", int(*shownAfter));
    EXPECT_TRUE(isLocked(lockPath));

    // A second copy ends at once, without a window, and leaves the first as it was.
    QElapsedTimer second;
    second.start();
    QProcess* copy = start();
    QString copyLog;
    EXPECT_TRUE(test::endsWithStatus(*copy, 0, patience, &copyLog));
    std::printf("[ measured ] second copy ended %lld ms after its start\n", static_cast<long long>(second.elapsed()));
    EXPECT_EQ(copyLog, QString());
    EXPECT_EQ(countViewable(finder_, testWindowTitle), 1);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(isLocked(lockPath));

    // The copy is asked to quit once its refresh has read the calendar store: the store has answered
    // a read of a calendar's events.
    ASSERT_TRUE(store.waitFor([&](const auto&) { return storeAnsweredARead(store); }, patience))
        << "the calendar store answered no read:\n"
        << store.describe().toStdString();
    QString log;
    ASSERT_TRUE(test::endsOnStopSignal(*first, patience, &log));
    EXPECT_FALSE(isLocked(lockPath));
    EXPECT_TRUE(log.contains(QStringLiteral("com.vantory.app[AppDelegate] info: Vantory quit"))) << log.toStdString();
    EXPECT_EQ(errorLines(log), QString()) << log.toStdString();
}

TEST_F(AppLaunchTest, LockOfAKilledCopyDoesNotBlockTheNextStart)
{
    QProcess* killed = start(false);
    ASSERT_TRUE(killed->waitForStarted());
    const QString lockPath = home_.dataHome() + QStringLiteral("/Vantory/com.vantory.app.lock");
    QElapsedTimer waited;
    waited.start();
    while (!isLocked(lockPath) && waited.elapsed() < patience)
        QThread::msleep(10);
    ASSERT_TRUE(isLocked(lockPath));
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(5000));

    QElapsedTimer clock;
    clock.start();
    QProcess* next = start();
    ASSERT_TRUE(next->waitForStarted());
    EXPECT_TRUE(waitForTestWindow(clock)) << outcome(next);
    EXPECT_EQ(next->state(), QProcess::Running);
}

namespace {

// A copy on its way out, as a later start finds it: it holds the lock and the application's name on
// the bus, and takes the start's call without answering it, as a copy whose event loop has stopped.
class CopyOnItsWayOut : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.vantory.app.Instance")

public:
    explicit CopyOnItsWayOut(const QString& lockPath)
        : connectionName_(QStringLiteral("ending-copy-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
          bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_))
    {
        const QString folder = QFileInfo(lockPath).path();
        if (QDir().mkpath(folder))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        lock_ = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const bool locked = lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0;
        ready_ =
            locked
            && bus_->registerObject(QStringLiteral("/com/vantory/app"), this, QDBusConnection::ExportScriptableSlots)
            && bus_->registerService(QStringLiteral("com.vantory.app"));
    }
    ~CopyOnItsWayOut() override { end(); }

    bool isReady() const { return ready_; }
    int calls() const { return calls_; }

    // Ends as the application does: its name goes first, then the lock, then its connection, for
    // whose calls left unanswered the bus answers with an error.
    void end()
    {
        if (ended_)
            return;
        ended_ = true;
        giveUpName();
        if (lock_ >= 0)
            ::close(lock_);
        lock_ = -1;
        closeConnection();
    }

    // Its name and its connection go, as the application's go first, but it keeps the lock: a copy
    // whose end is slow to come. The start whose call it took gets the bus's error for it.
    void leaveTheBus()
    {
        giveUpName();
        closeConnection();
    }

public Q_SLOTS:
    Q_SCRIPTABLE void ShowMeetingList()
    {
        ++calls_;
        setDelayedReply(true);
    }

private:
    void giveUpName()
    {
        if (!bus_)
            return;
        bus_->unregisterService(QStringLiteral("com.vantory.app"));
        bus_->unregisterObject(QStringLiteral("/com/vantory/app"));
    }
    void closeConnection()
    {
        if (!bus_)
            return;
        // The connection closes once nothing refers to it any more.
        bus_.reset();
        QDBusConnection::disconnectFromBus(connectionName_);
    }

    QString connectionName_;
    std::optional<QDBusConnection> bus_;
    int lock_ = -1;
    bool ready_ = false;
    bool ended_ = false;
    int calls_ = 0;
};

} // namespace

// A start behind a copy on its way out, which holds the lock and takes the start's call.
class AppLaunchBehindAnEndingCopyTest : public AppLaunchTest {
protected:
    // Starts a copy and waits until it called the ending copy, or ended.
    void startBehindTheEndingCopy()
    {
        lockPath_ = home_.dataHome() + QStringLiteral("/Vantory/com.vantory.app.lock");
        ending_.emplace(lockPath_);
        ASSERT_TRUE(ending_->isReady()) << "the lock or the application's name on the bus was taken already";
        next_ = start(false);
        ASSERT_TRUE(next_->waitForStarted());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return ending_->calls() > 0 || next_->state() == QProcess::NotRunning; }, patience))
            << outcome(next_);
    }

    QString lockPath_;
    std::optional<CopyOnItsWayOut> ending_;
    QProcess* next_ = nullptr;
};

// The user quits Vantory and starts it again at once (or a panel restarts it): the new start finds the
// lock still held by the copy that is ending, which no longer answers. It waits for that copy to end
// and runs in its place, instead of ending too and leaving no copy, nor any list, on the desktop.
TEST_F(AppLaunchBehindAnEndingCopyTest, AStartWhileTheRunningCopyIsEndingTakesOverFromIt)
{
    ASSERT_NO_FATAL_FAILURE(startBehindTheEndingCopy());
    const QString& lockPath = lockPath_;
    CopyOnItsWayOut& ending = *ending_;
    QProcess* next = next_;
    ASSERT_EQ(ending.calls(), 1) << outcome(next);

    ending.end();
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const auto ownsTheName = [&] {
        const QDBusReply<uint> owner = bus->servicePid(QStringLiteral("com.vantory.app"));
        return owner.isValid() && qint64(owner.value()) == next->processId();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return ownsTheName() || next->state() == QProcess::NotRunning; }, patience))
        << outcome(next);
    EXPECT_TRUE(ownsTheName()) << "the start ended with the copy it asked: " << outcome(next);
    EXPECT_TRUE(isLocked(lockPath));
    QString log;
    EXPECT_TRUE(waitForLog(next, log, QStringLiteral("this start took over"))) << log.toStdString();
}

// The stop signal comes while the new start waits for the ending copy to answer, in the event loop of
// that call: the start ends there, with status 0, even when the lock comes free right after, instead
// of taking over and running on with the quit spent on the call's loop.
TEST_F(AppLaunchBehindAnEndingCopyTest, AStopSignalWhileTheStartAsksAnEndingCopyEndsTheStart)
{
    ASSERT_NO_FATAL_FAILURE(startBehindTheEndingCopy());
    const QString& lockPath = lockPath_;
    CopyOnItsWayOut& ending = *ending_;
    QProcess* next = next_;
    ASSERT_EQ(next->state(), QProcess::Running) << outcome(next);

    ::kill(pid_t(next->processId()), SIGTERM);
    ending.end();
    QString log;
    EXPECT_TRUE(test::endsWithStatus(*next, 0, quitPatience, &log));
    EXPECT_FALSE(isLocked(lockPath)) << log.toStdString();
}

namespace {

// Whether the process has the file open, as the kernel shows its open files.
bool hasOpen(qint64 pid, const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QDir open(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& descriptor : open.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (!wanted.isEmpty() && QFileInfo(open.filePath(descriptor)).canonicalFilePath() == wanted)
            return true;
    return false;
}

} // namespace

// The stop signal comes while the new start waits for the lock of a copy that no longer answers on
// the bus (its name has gone, as a copy on its way out gives it up first) but still holds the lock:
// the start ends there, with status 0, at once, neither taking over nor waiting out its time for it.
TEST_F(AppLaunchBehindAnEndingCopyTest, AStopSignalWhileTheStartWaitsForTheLockEndsTheStart)
{
    ASSERT_NO_FATAL_FAILURE(startBehindTheEndingCopy());
    const QString& lockPath = lockPath_;
    CopyOnItsWayOut& ending = *ending_;
    QProcess* next = next_;
    ASSERT_EQ(next->state(), QProcess::Running) << outcome(next);

    // The bus answers the start's call with an error, and the start waits for the lock. It took the
    // lock file up and let go of it before its call: the file open from now on is the wait's.
    ending.leaveTheBus();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return hasOpen(next->processId(), lockPath) || next->state() == QProcess::NotRunning; }, patience))
        << outcome(next);
    ASSERT_EQ(next->state(), QProcess::Running) << outcome(next);
    ::kill(pid_t(next->processId()), SIGTERM);
    QString log;
    EXPECT_TRUE(test::endsWithStatus(*next, 0, quitPatience, &log));
    EXPECT_TRUE(isLocked(lockPath)) << "the copy on its way out let go of the lock before the start ended";
    EXPECT_FALSE(log.contains(QStringLiteral("this start took over"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("the single-instance lock could not be taken")))
        << "the start waited out its time for the lock instead of ending at the stop signal:\n"
        << log.toStdString();
}

namespace {

// Runs as AppLaunchTests.WithoutPanel, on a bus where no service starts on demand: the notification
// server and the panel host the test registers are the only ones. Checked, not assumed: a desktop
// notification daemon that the bus starts for an earlier launch's notice keeps the name for good.
class AppLaunchWithoutPanelTest : public AppLaunchTest {
protected:
    void SetUp() override
    {
        AppLaunchTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
        ASSERT_TRUE(activatable.isValid()) << activatable.error().message().toStdString();
        for (const QString& name :
             {QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("org.kde.StatusNotifierWatcher")}) {
            ASSERT_FALSE(activatable.value().contains(name))
                << "the bus starts " << name.toStdString()
                << " on demand: run on a bus without services, as the CTest test AppLaunchTests.WithoutPanel";
            ASSERT_FALSE(bus->isServiceRegistered(name).value()) << name.toStdString() << " is already on the bus";
        }
    }
};

} // namespace

// A desktop with neither a status notifier host nor a system tray (stock GNOME Shell, a bare
// compositor): the meeting list opens in its window, the log and a notification say why, and a later
// start brings the list back, until a panel host comes and takes the status item (the notification
// goes then). When that panel goes away, the list opens again.
TEST_F(AppLaunchWithoutPanelTest, WithoutAPanelTheListOpensInItsWindowAndALaterStartBringsItBack)
{
    const QString listTitle = QStringLiteral("Vantory");
    const auto listWindows = [&] {
        QList<xcb_window_t> found;
        const xcb_atom_t netName = finder_.atom("_NET_WM_NAME"), utf8 = finder_.atom("UTF8_STRING");
        for (const xcb_window_t window : finder_.windows())
            if (QString::fromUtf8(finder_.property(window, netName, utf8)) == listTitle && finder_.isViewable(window))
                found.append(window);
        return found;
    };
    const auto waitFor = [](const std::function<bool()>& done, qint64 limit = patience) {
        return QTest::qWaitFor(done, int(limit));
    };
    // The list has drawn itself once its window shows more than a background or two: its texts, in
    // all the shades of their smoothed edges.
    const auto listDrawn = [&] {
        const QList<xcb_window_t> shown = listWindows();
        return shown.size() == 1 && finder_.colourCount(shown.constFirst()) > 16;
    };
    test::FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.isRegistered());

    QProcess* app = start(false);
    ASSERT_TRUE(app->waitForStarted());
    QString log;
    ASSERT_TRUE(waitForLog(app, log, QStringLiteral("No panel offers a place for the status icon")))
        << log.toStdString();
    ASSERT_TRUE(waitFor([&] { return listWindows().size() == 1; })) << "the meeting list did not open in its window";
    ASSERT_TRUE(waitFor([&] { return notifications.notifications().size() == 1; }));
    EXPECT_EQ(notifications.notifications().constFirst().summary, QStringLiteral("Vantory has no icon in the panel"));
    // Never a tray icon that nobody shows.
    EXPECT_FALSE(log.contains(QStringLiteral("tray icon"))) << log.toStdString();
    // Once the list has drawn, a look at the screen as the user sees it.
    ASSERT_TRUE(waitFor(listDrawn)) << "the list did not draw itself";
    const QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    const QString shot = shots.filePath(QStringLiteral("screen.png"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}),
              0);
    EXPECT_FALSE(test::saveScreenshot(QImage(shot), QStringLiteral("app-launch-without-panel")).isEmpty());

    // Closed by the user; a later start ends at once and brings it back.
    finder_.requestClose(listWindows().constFirst());
    ASSERT_TRUE(waitFor([&] { return listWindows().isEmpty(); }));
    QProcess* later = start(false);
    QString laterLog;
    ASSERT_TRUE(test::endsWithStatus(*later, 0, patience, &laterLog));
    EXPECT_EQ(laterLog, QString());
    ASSERT_TRUE(waitFor([&] { return listWindows().size() == 1; })) << "a later start did not bring the list back";

    // A panel host comes: the status item is there, the notification goes, and a later start leaves
    // the screen as it is.
    auto watcher = std::make_unique<test::FakeStatusNotifierWatcher>();
    ASSERT_TRUE(watcher->isRegistered());
    ASSERT_TRUE(waitFor([&] { return watcher->registeredItems().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !notifications.closed().isEmpty(); })) << "the notification stayed";
    EXPECT_EQ(notifications.closed(), QList<uint>{1});
    finder_.requestClose(listWindows().constFirst());
    ASSERT_TRUE(waitFor([&] { return listWindows().isEmpty(); }));
    QProcess* withPanel = start(false);
    ASSERT_TRUE(test::endsWithStatus(*withPanel, 0, patience));
    // The running copy answers the later start first and decides on the list right after, before it
    // takes the next call.
    ASSERT_TRUE(roundTripThroughApplication(notifications.bus())) << outcome(app);
    EXPECT_TRUE(listWindows().isEmpty());

    // The panel goes away (it crashed): the list opens again, without another notification.
    watcher.reset();
    ASSERT_TRUE(waitFor([&] { return listWindows().size() == 1; })) << "the list did not open when the panel went";
    ASSERT_TRUE(waitFor(listDrawn)) << "the list did not draw itself";
    ASSERT_EQ(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}),
              0);
    EXPECT_FALSE(test::saveScreenshot(QImage(shot), QStringLiteral("app-launch-panel-gone")).isEmpty());
    // A second notice would be asked for as the list opened: its question for the server's
    // capabilities comes in before the answer to one call, and the notice itself before the answer
    // to the next.
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(roundTripThroughApplication(notifications.bus())) << outcome(app);
    EXPECT_EQ(notifications.notifications().size(), 1) << "told once";
    EXPECT_EQ(app->state(), QProcess::Running);
    log += QString::fromUtf8(app->readAllStandardError());
    EXPECT_EQ(errorLines(log), QString()) << log.toStdString();
}

TEST_F(AppLaunchTest, WithoutAnXDisplayItSaysSoInOneLineAndEndsWithStatusOne)
{
    // A display number with no server behind it: no socket of that number on this machine.
    int freeDisplay = 4242;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(freeDisplay)))
        ++freeDisplay;
    const QString stale = QStringLiteral(":%1").arg(freeDisplay);
    const struct {
        const char* name;
        QString display;
        QString platform;
        QString reason;
    } cases[] = {
        {"over ssh, no display", {}, {}, QStringLiteral("DISPLAY is not set.")},
        {"xcb named, no display", {}, QStringLiteral("xcb"), QStringLiteral("DISPLAY is not set.")},
        {"display of a server that has gone",
         stale,
         {},
         QStringLiteral("no X server answers on DISPLAY=%1.").arg(stale)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = sessionEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        if (!c.display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), c.display);
        if (!c.platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
        expectRefusedStart(start(environment), c.reason);
    }
    // Nothing was started: the lock is free for a copy that can show itself.
    EXPECT_FALSE(isLocked(home_.dataHome() + QStringLiteral("/Vantory/com.vantory.app.lock")));
}

namespace {

// A Wayland desktop (GNOME, KDE Plasma) as Tests/TestSupport/run-in-x11-session --wayland makes it:
// weston headless with the session's Xvfb in XWayland's place, and Qt's Wayland platform installed,
// which Qt prefers in such a session.
class AppLaunchWaylandTest : public AppLaunchTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("VANTORY_X11_SESSION_WAYLAND") != QLatin1String("1"))
            GTEST_SKIP() << "needs the Wayland session of Tests/TestSupport/run-in-x11-session --wayland";
        AppLaunchTest::SetUp();
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
        ASSERT_EQ(qEnvironmentVariable("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        ASSERT_TRUE(QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                                      + QStringLiteral("/platforms/libqwayland-generic.so")))
            << "Qt's Wayland platform is not installed (scripts/deps installs qt6-wayland)";
    }

    static QString startedOn(const QString& platform)
    {
        return QStringLiteral("com.vantory.app[AppDelegate] info: Vantory started on the %1 platform").arg(platform);
    }
};

} // namespace

TEST_F(AppLaunchWaylandTest, StartsOnXWaylandSoItsWindowsCanPlaceThemselves)
{
    QElapsedTimer clock;
    clock.start();
    QProcess* vantory = start(sessionEnvironment());
    ASSERT_TRUE(vantory->waitForStarted());
    QString log;
    EXPECT_TRUE(waitForLog(vantory, log, startedOn(QStringLiteral("xcb")))) << log.toStdString();
    EXPECT_TRUE(waitForTestWindow(clock)) << "no window of Vantory on the X server";
    EXPECT_EQ(vantory->state(), QProcess::Running);
    // On XWayland too the hot keys stay off: its key grabs would only see keys sent to X clients.
    EXPECT_TRUE(waitForLog(vantory, log,
                           QStringLiteral("notice: A Wayland session: X11 key grabs are not global, hot keys are "
                                          "unavailable")))
        << log.toStdString();
}

TEST_F(AppLaunchWaylandTest, APlatformTheUserNamedStands)
{
    for (const QString& platform : {QStringLiteral("offscreen"), QStringLiteral("wayland")}) {
        SCOPED_TRACE(platform.toStdString());
        QProcessEnvironment environment = sessionEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QProcess* vantory = start(environment);
        QString log;
        EXPECT_TRUE(waitForLog(vantory, log, startedOn(platform))) << log.toStdString();
        // Its windows are not on the X server: the launch opens the test window before it takes the
        // application's name, and a window on the X server would be mapped by the time the copy
        // answers a call after that.
        ASSERT_TRUE(waitForApplicationName(vantory)) << outcome(vantory);
        QDBusConnection bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(roundTripThroughApplication(bus)) << outcome(vantory);
        EXPECT_EQ(countViewable(finder_, testWindowTitle), 0);
        EXPECT_EQ(vantory->state(), QProcess::Running);
        EXPECT_TRUE(test::endsOnStopSignal(*vantory, patience, &log));
    }
}

TEST_F(AppLaunchWaylandTest, WithoutXWaylandItSaysSoInOneLine)
{
    QProcessEnvironment environment = sessionEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    expectRefusedStart(start(environment), QStringLiteral("DISPLAY is not set."));
}

namespace {

// The launch's clean-up of calendar links against the session's own gnome-keyring: the settings,
// keyring items and cached feeds are laid out as a previous run left them, then the application
// starts and nobody opens Settings.
class AppLaunchCleanupTest : public AppLaunchTest {
protected:
    void SetUp() override
    {
        AppLaunchTest::SetUp();
        if (IsSkipped())
            return;
        if (qEnvironmentVariable("VANTORY_PRIVATE_KEYRING") != QLatin1String("1"))
            GTEST_SKIP() << "needs the keyring of run-in-x11-session --keyring";
        layOut();
    }

    // Lays out what an earlier run left, in a keyring without any other item of the application.
    void layOut()
    {
        const CalendarLinkSecretIDs earlier = secrets.allIDs();
        ASSERT_EQ(earlier.error, std::nullopt);
        for (const Uuid& id : earlier.ids)
            ASSERT_EQ(secrets.removeURL(id), std::nullopt);
        // The record names one link; another has a keyring item and a cached feed but no record,
        // as an add whose save never happened, or a removal whose clean-up failed, leaves them.
        KeyValueStore defaults(KeyValueStore::defaultFilePath());
        SettingsStore settings(defaults);
        VantorySettings record = settings.settings();
        record.calendars.calendarLinks = {CalendarLink{kept, QStringLiteral("Team"), std::nullopt}};
        // Switched off: nothing is downloaded, the link is still the user's.
        record.calendars.disabledCalendarLinkIDs = {CalendarLink::calendarID(kept)};
        ASSERT_EQ(settings.save(record), std::nullopt);
        for (const Uuid& id : {kept, orphan}) {
            ASSERT_EQ(secrets.setURL(*Url::parse(QStringLiteral("http://127.0.0.1:9/feed.ics")), id), std::nullopt);
            ASSERT_TRUE(QDir().mkpath(cacheFolder()));
            for (const QString& file : cacheFiles(id)) {
                QFile cached(file);
                ASSERT_TRUE(cached.open(QIODevice::WriteOnly) && cached.write("{}") == 2);
            }
        }
        ASSERT_EQ(secrets.allIDs(), (CalendarLinkSecretIDs{{kept, orphan}, std::nullopt}));
    }

    QString cacheFolder() const { return home_.cacheHome() + QStringLiteral("/Vantory/CalendarLinks/com.vantory.app"); }
    QStringList cacheFiles(const Uuid& id) const
    {
        return {cacheFolder() + u'/' + id.text() + QStringLiteral(".ics"),
                cacheFolder() + u'/' + id.text() + QStringLiteral(".status.json")};
    }
    bool hasCacheFiles(const Uuid& id) const
    {
        const QStringList files = cacheFiles(id);
        return std::any_of(files.cbegin(), files.cend(), [](const QString& file) { return QFile::exists(file); });
    }
    static bool waitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < patience)
            QThread::msleep(50);
        return done();
    }
    // Asks the application to quit, checks that it ended with status 0, and gives what it logged.
    static QString quit(QProcess* process)
    {
        QString log;
        EXPECT_TRUE(test::endsOnStopSignal(*process, patience, &log));
        return log;
    }

    KeychainCalendarLinkSecretStore secrets{KeychainCalendarLinkSecretStore::applicationService()};
    const Uuid kept = Uuid::create();
    const Uuid orphan = Uuid::create();
};

// Runs as AppLaunchTests.LockedKeyring: the keyring is locked for good, on a bus where no prompter
// can start.
class AppLaunchLockedKeyringTest : public AppLaunchCleanupTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("VANTORY_TEST_LOCKED_KEYRING") != QLatin1String("1"))
            GTEST_SKIP() << "locks its keyring for good: runs alone as the CTest test AppLaunchTests.LockedKeyring";
        AppLaunchCleanupTest::SetUp();
    }
};

// Locks the session's default collection, as the desktop does when the screen locks; nothing here
// can unlock it again without a prompt.
bool lockDefaultKeyring()
{
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"));
    const QDBusReply<QDBusObjectPath> collection = service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    if (!collection.isValid())
        return false;
    const QDBusMessage locked =
        service.call(QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{collection.value()}));
    return locked.type() == QDBusMessage::ReplyMessage;
}

} // namespace

TEST_F(AppLaunchCleanupTest, TheLaunchRemovesTheKeyringItemAndCachedFeedOfALinkTheSettingsDoNotKeep)
{
    QProcess* app = start(false);
    ASSERT_TRUE(app->waitForStarted());
    EXPECT_TRUE(waitUntil([&] { return !secrets.allIDs().ids.contains(orphan) && !hasCacheFiles(orphan); }))
        << "the orphaned link's traces are still there";
    EXPECT_EQ(secrets.allIDs(), (CalendarLinkSecretIDs{{kept}, std::nullopt}));
    EXPECT_TRUE(secrets.url(kept).has_value());
    for (const QString& file : cacheFiles(kept))
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(app->state(), QProcess::Running);
    const QString log = quit(app);
    EXPECT_EQ(errorLines(log), QString()) << log.toStdString();
}

// A damaged settings file on a full disk. The first launch cannot write the file that would
// replace it (marking the settings unconfirmed), so the damaged file must stay where it is: the
// second launch then again finds settings it cannot read, and its clean-up deletes nothing, not
// even the traces of the link that no record names.
TEST_F(AppLaunchCleanupTest, ADamagedSettingsFileOnAFullDiskKeepsEveryLinkAcrossTwoLaunches)
{
    const QString settingsFile = KeyValueStore::defaultFilePath();
    QFile saved(settingsFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray damaged = saved.readAll().chopped(20);
    saved.close();
    test::SmallFileSystem disk(QFileInfo(settingsFile).absolutePath());
    VANTORY_REQUIRE_SMALL_FILE_SYSTEM(disk);
    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(damaged) == damaged.size());
    file.close();
    ASSERT_TRUE(disk.fill());

    for (const char* launch : {"first launch", "second launch"}) {
        SCOPED_TRACE(launch);
        // Started from this thread, the application sees the small file system mounted here.
        QProcess* app = start(false);
        ASSERT_TRUE(app->waitForStarted());
        QString log;
        EXPECT_TRUE(
            waitForLog(app, log, QStringLiteral("Calendar link cleanup skipped: stored settings failed to load")))
            << log.toStdString();
        log += quit(app);
        EXPECT_TRUE(log.contains(QStringLiteral("Could not mark the settings as unconfirmed: "))) << log.toStdString();
        // Without it, the next launch would take the empty settings for a first launch.
        QFile left(settingsFile);
        EXPECT_EQ(left.open(QIODevice::ReadOnly) ? left.readAll() : QByteArray("(no settings file)"), damaged);
        EXPECT_EQ(secrets.allIDs(), (CalendarLinkSecretIDs{{kept, orphan}, std::nullopt}));
        for (const Uuid& id : {kept, orphan})
            for (const QString& cached : cacheFiles(id))
                EXPECT_TRUE(QFile::exists(cached)) << cached.toStdString();
    }
}

// An unreadable settings entry that cannot have a second name (a folder named like the settings
// file; a damaged file on a file system without hard links, such as exFAT). The first launch
// replaces it as it marks the settings unconfirmed, and is killed just before the new file takes
// the settings file's name: the rename onto it, or the exchange with it where the file system can
// trade two names in one step. The second launch must not take what it finds for a first launch:
// its clean-up deletes nothing, and the unreadable entry is kept under a ".corrupt-" name.
TEST_F(AppLaunchCleanupTest, AKillWhileAnUnreadableSettingsEntryIsSetAsideKeepsEveryLink)
{
    const QString settingsFile = KeyValueStore::defaultFilePath();
    const QString settingsFolder = QFileInfo(settingsFile).absolutePath();
    const QByteArray damaged = "{\"vantory.settings.v1\": {\"data\": \"e30=\"}, trunc";
    const auto isTheEntry = [&](const QString& at, bool folder) {
        QFile file(folder ? at + QStringLiteral("/note") : at);
        return QFileInfo(at).isDir() == folder && file.open(QIODevice::ReadOnly) && file.readAll() == damaged;
    };
    const struct {
        const char* name;
        bool folder;
        const char* without;
    } cases[] = {
        {"a folder", true, ""},
        {"a folder, on a file system without an exchange", true, "exchange"},
        {"a damaged file, on a file system without hard links or an exchange", false, "link,exchange"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList earlier =
            QDir(settingsFolder).entryList({QStringLiteral("defaults.json*")}, QDir::AllEntries);
        for (const QString& name : earlier)
            ASSERT_TRUE(QFile::remove(settingsFolder + u'/' + name)
                        || QDir(settingsFolder + u'/' + name).removeRecursively());
        ASSERT_NO_FATAL_FAILURE(layOut());
        ASSERT_TRUE(QFile::remove(settingsFile));
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(settingsFile));
        }
        QFile entry(c.folder ? settingsFile + QStringLiteral("/note") : settingsFile);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly) && entry.write(damaged) == damaged.size());
        entry.close();

        QProcessEnvironment killed = sessionEnvironment();
        killed.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        killed.remove(QStringLiteral("VANTORY_UITEST_OPEN"));
        killed.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VANTORY_KILL_AT_RENAME));
        killed.insert(QStringLiteral("VANTORY_KILL_AT_RENAME"), QStringLiteral("before:defaults.json"));
        killed.insert(QStringLiteral("VANTORY_FILE_SYSTEM_WITHOUT"), QString::fromLatin1(c.without));
        QProcess* first = start(killed);
        ASSERT_TRUE(first->waitForFinished(patience));
        // A launch never cut off there would test nothing.
        ASSERT_EQ(first->exitStatus(), QProcess::CrashExit) << first->readAllStandardError().toStdString();
        ASSERT_EQ(first->exitCode(), SIGKILL);

        QProcess* second = start(false);
        QString log;
        EXPECT_TRUE(
            waitForLog(second, log, QStringLiteral("Calendar link cleanup skipped: stored settings failed to load")))
            << log.toStdString();
        log += quit(second);
        EXPECT_EQ(secrets.allIDs(), (CalendarLinkSecretIDs{{kept, orphan}, std::nullopt}));
        for (const Uuid& id : {kept, orphan})
            for (const QString& cached : cacheFiles(id))
                EXPECT_TRUE(QFile::exists(cached)) << cached.toStdString();
        const QStringList aside =
            QDir(settingsFolder)
                .entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::AllEntries | QDir::Hidden);
        EXPECT_TRUE(std::any_of(aside.cbegin(), aside.cend(), [&](const QString& name) {
            return isTheEntry(settingsFolder + u'/' + name, c.folder);
        })) << aside.join(u' ').toStdString();
        EXPECT_TRUE(QFileInfo(settingsFile).isFile());
    }
}

// The settings file, the settings folder, or the config home it lies in, there but out of reach
// at launch: a link into a dotfiles folder on a disk not mounted yet when the login starts the
// application, a link loop, a file in the folder's place, a folder the user may not open (left by
// one run as another user). None is a first launch: the clean-up deletes no keyring item and no
// cached feed, nothing is made there or through the link (nor moved aside), and the log says once
// which folder or file and why. Once it can be reached again, the next launch reads the settings
// and keeps their link.
TEST_F(AppLaunchCleanupTest, ASettingsFolderOutOfReachAtLaunchKeepsEveryLink)
{
    const QString root = home_.path(), config = home_.configHome();
    const QString folder = config + QStringLiteral("/Vantory");
    const QString disk = root + QStringLiteral("/disk"), off = root + QStringLiteral("/off");
    const auto rename = [](const QString& from, const QString& to) { return QDir().rename(from, to); };
    const auto link = [](const QString& target, const QString& at) { return QFile::link(target, at); };
    const auto mode = [](const QString& at, int bits) { return ::chmod(QFile::encodeName(at).constData(), bits) == 0; };
    const auto moveToDisk = [&](const QString& from) {
        return QDir().mkpath(disk) && rename(from, disk + u'/' + QFileInfo(from).fileName());
    };
    // Everything under the home but the application's own data and cache, links not followed.
    const auto entries = [&] {
        QStringList found;
        QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.startsWith(home_.dataHome() + u'/') && !path.startsWith(home_.cacheHome() + u'/'))
                found.append(path.mid(root.size()));
        }
        found.sort();
        return found;
    };
    // Without the rights that pass over folder modes, which root has: as the user runs it.
    const QStringList heedingModes =
        ::geteuid() == 0
            ? QStringList{QStringLiteral("setpriv"), QStringLiteral("--inh-caps=-dac_override,-dac_read_search"),
                          QStringLiteral("--bounding-set=-dac_override,-dac_read_search"), QStringLiteral("--")}
            : QStringList();
    const QString file = folder + QStringLiteral("/defaults.json");
    const struct {
        const char* name;
        std::function<bool()> make, mend;
        QString unreachable;
        const char* why;
        const char* kind = "folder";
    } cases[] = {
        {"the settings file, a link to a disk not mounted yet",
         [&] { return moveToDisk(file) && link(disk + QStringLiteral("/defaults.json"), file) && rename(disk, off); },
         [&] { return rename(off, disk); }, file, "it is a link to a place that does not exist", "file"},
        {"the settings folder, a link to a disk not mounted yet",
         [&] { return moveToDisk(folder) && link(disk + QStringLiteral("/Vantory"), folder) && rename(disk, off); },
         [&] { return rename(off, disk); }, folder, "it is a link to a place that does not exist"},
        {"the config home, a link to a disk not mounted yet",
         [&] { return moveToDisk(config) && link(disk + QStringLiteral("/config"), config) && rename(disk, off); },
         [&] { return rename(off, disk); }, config, "it is a link to a place that does not exist"},
        {"the settings folder, a link loop",
         [&] {
             return moveToDisk(folder) && link(config + QStringLiteral("/loop"), folder)
                    && link(folder, config + QStringLiteral("/loop"));
         },
         [&] {
             return QFile::remove(config + QStringLiteral("/loop"))
                    && link(disk + QStringLiteral("/Vantory"), config + QStringLiteral("/loop"));
         },
         folder, "it is a link that leads round in a circle"},
        {"a file in the settings folder's place",
         [&] {
             QFile file(folder);
             return moveToDisk(folder) && file.open(QIODevice::WriteOnly) && file.write("notes") == 5;
         },
         [&] { return QFile::remove(folder) && link(disk + QStringLiteral("/Vantory"), folder); }, folder,
         "it is not a folder"},
        {"a settings folder the user may not open", [&] { return mode(folder, 0); }, [&] { return mode(folder, 0700); },
         folder, "you are not allowed to open it"},
        {"a config home the user may not open", [&] { return mode(config, 0); }, [&] { return mode(config, 0700); },
         config, "you are not allowed to open it"},
    };
    // Puts the settings folder and file back in their places as a plain folder and file, for the
    // next case.
    const auto settle = [&] {
        if (QFileInfo(file).isSymLink()) {
            const QString target = QFileInfo(file).canonicalFilePath();
            QFile::remove(file);
            if (!target.isEmpty())
                rename(target, file);
        }
        for (const QString& place : {config, folder}) {
            const QFileInfo entry(place);
            if (entry.isSymLink() || (entry.exists() && !entry.isDir())) {
                const QString target = entry.canonicalFilePath();
                QFile::remove(place);
                if (!target.isEmpty() && QFileInfo(target).isDir())
                    rename(target, place);
            }
            mode(place, 0700);
        }
        QFile::remove(config + QStringLiteral("/loop"));
        return QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink() && QDir(disk).removeRecursively()
               && QDir(off).removeRecursively();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settle()) << entries().join(u' ').toStdString();
        ASSERT_NO_FATAL_FAILURE(layOut());
        ASSERT_TRUE(c.make()) << entries().join(u' ').toStdString();
        const QStringList before = entries();

        QProcessEnvironment environment = sessionEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("VANTORY_UITEST_OPEN"));
        QProcess* app = start(environment, heedingModes);
        QString log;
        // The clean-up looks at the settings before it asks for a pass, and says why it asks for none.
        EXPECT_TRUE(
            waitForLog(app, log, QStringLiteral("Calendar link cleanup skipped: stored settings cannot be reached")))
            << log.toStdString();
        // Once the launch's first refresh has tried to write the notification state, the checks below
        // read what the launch's writes did until then, on any machine (the settings' writes, for the
        // meeting apps found and the dismissed meetings, come before the clean-up). The later
        // refreshes write again, but nothing outside the copy shows when they have; that each cause
        // is said once however often the refreshes try is StatusItemControllerTests' to check.
        EXPECT_TRUE(waitForLog(app, log, QStringLiteral("failed to persist notification state: ")))
            << log.toStdString();
        log += quit(app);
        const QString said = QStringLiteral("Your settings cannot be read: the %1 %2 cannot be reached (%3).")
                                 .arg(QLatin1String(c.kind), c.unreachable, QLatin1String(c.why));
        EXPECT_EQ(log.count(said), 1) << log.toStdString();
        // Whatever tries to write meanwhile, each cause is said once.
        const QStringList outOfReach = log.split(u'\n').filter(QStringLiteral("cannot be reached ("));
        EXPECT_EQ(QSet<QString>(outOfReach.cbegin(), outOfReach.cend()).size(), outOfReach.size()) << log.toStdString();
        EXPECT_EQ(secrets.allIDs(), (CalendarLinkSecretIDs{{kept, orphan}, std::nullopt}));
        for (const Uuid& id : {kept, orphan})
            for (const QString& cached : cacheFiles(id))
                EXPECT_TRUE(QFile::exists(cached)) << cached.toStdString();
        EXPECT_EQ(entries(), before) << "the launch made something";

        ASSERT_TRUE(c.mend());
        QProcess* next = start(false);
        ASSERT_TRUE(next->waitForStarted());
        // The settings name one link: the other's traces go, the named one's stay.
        EXPECT_TRUE(waitUntil([&] { return !secrets.allIDs().ids.contains(orphan) && !hasCacheFiles(orphan); }))
            << "no clean-up pass ran";
        const QString nextLog = quit(next);
        EXPECT_EQ(errorLines(nextLog), QString()) << nextLog.toStdString();
        EXPECT_EQ(secrets.allIDs(), (CalendarLinkSecretIDs{{kept}, std::nullopt}));
        for (const QString& cached : cacheFiles(kept))
            EXPECT_TRUE(QFile::exists(cached)) << cached.toStdString();
    }
    EXPECT_TRUE(settle());
}

// Temporary files that writes cut off by a kill left beside the settings file and in the feed
// cache go at the next launch, also when the settings folder is a link to a dotfiles folder.
// That launch writes nothing to the settings file (an earlier one has brought them up to date), so
// the temporaries beside it go by the launch's own removal, not by that of a write. Nothing else
// there is touched, and a link named like a temporary is neither removed nor followed.
TEST_F(AppLaunchCleanupTest, TheLaunchRemovesTheTemporariesOfWritesCutOffBefore)
{
    const QString settings = KeyValueStore::defaultFilePath();
    const QString settingsFolder = QFileInfo(settings).absolutePath();
    const QString cache = cacheFolder() + u'/' + kept.text();
    const QString outside = home_.path() + QStringLiteral("/outside.ics");
    const QString link = cache + QStringLiteral(".ics.tmp-link");
    // A write makes a new file (a new inode); an edit in place changes the times.
    const auto footprint = [&] {
        struct stat info { };
        if (::stat(QFile::encodeName(settings).constData(), &info) != 0)
            return std::tuple<ino_t, qint64>();
        return std::tuple(info.st_ino, qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec);
    };
    {
        // Whatever a launch changes in the settings (the meeting apps installed here), it has changed.
        QProcess* earlier = start(false);
        ASSERT_TRUE(waitUntil([&] { return !secrets.allIDs().ids.contains(orphan); })) << "the launch did not go on";
        const QString log = quit(earlier);
        ASSERT_EQ(errorLines(log), QString()) << log.toStdString();
    }

    for (const bool linkedFolder : {false, true}) {
        SCOPED_TRACE(linkedFolder ? "linked settings folder" : "settings folder");
        if (linkedFolder) {
            const QString dotfiles = home_.path() + QStringLiteral("/dotfiles/Vantory");
            ASSERT_TRUE(QDir().mkpath(QFileInfo(dotfiles).absolutePath()));
            ASSERT_TRUE(QDir().rename(settingsFolder, dotfiles) && QFile::link(dotfiles, settingsFolder));
        }
        const QStringList leftovers{settings + QStringLiteral(".tmp-5xk1q0"),
                                    cache + QStringLiteral(".ics.tmp-1w5e11264sgsf"),
                                    cache + QStringLiteral(".status.json.tmp-9")};
        const QStringList others{settings + QStringLiteral(".tmp-5XK1Q0"),
                                 settings + QStringLiteral(".corrupt-20251201T090000Z"),
                                 cache + QStringLiteral(".ics.tmp-"), cacheFolder() + QStringLiteral("/notes.txt")};
        for (const QString& name : leftovers + others) {
            QFile made(name);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly) && made.write("{\"half") == 6) << name.toStdString();
        }
        QFile target(outside);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly) && target.write("theirs") == 6);
        target.close();
        ASSERT_TRUE(QFile::link(outside, link));
        const auto before = footprint();
        ASSERT_NE(std::get<ino_t>(before), ino_t(0));

        QProcess* app = start(false);
        ASSERT_TRUE(app->waitForStarted());
        EXPECT_TRUE(waitUntil([&] {
            return std::none_of(leftovers.cbegin(), leftovers.cend(),
                                [](const QString& name) { return QFile::exists(name); });
        })) << "temporaries are left";
        const QString log = quit(app);
        EXPECT_EQ(errorLines(log), QString()) << log.toStdString();
        // Had the launch written the settings file, its write would have removed them.
        EXPECT_EQ(footprint(), before) << "the launch wrote the settings file";
        for (const QString& name : others)
            EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        QFile read(outside);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), "theirs");
        for (const QString& name : others + QStringList{link, outside})
            ASSERT_TRUE(QFile::remove(name)) << name.toStdString();
    }
}

TEST_F(AppLaunchCleanupTest, QuitsAtOnceWhileTheKeyringAnswersNothing)
{
    // The kept link switched on, so the launch's refresh reads its address.
    KeyValueStore defaults(KeyValueStore::defaultFilePath());
    SettingsStore settings(defaults);
    VantorySettings record = settings.settings();
    record.calendars.disabledCalendarLinkIDs.clear();
    ASSERT_EQ(settings.save(record), std::nullopt);
    // The session's own keyring daemon, stopped; every call to it from now on is the application's.
    StoppedKeyring keyring;
    ASSERT_NO_FATAL_FAILURE(stopKeyring(keyring));
    test::BusMonitor& calls = *keyring.calls;

    QProcess* app = start(false);
    QString log;
    ASSERT_TRUE(waitForLog(app, log, QStringLiteral("Vantory started on"))) << log.toStdString();
    // The launch's refresh reads the kept link's address, and its clean-up lists the keyring's items:
    // each opens the service first, with a call that the stopped daemon never answers, and sends
    // nothing more until that call has timed out. The quit comes once both wait: the first two calls
    // are both openings.
    const auto keyringCalls = [](const QList<test::BusMonitor::Message>& seen) {
        QList<test::BusMonitor::Message> found;
        std::copy_if(seen.cbegin(), seen.cend(), std::back_inserter(found),
                     [](const test::BusMonitor::Message& message) { return message.type == QLatin1String("mc"); });
        return found;
    };
    ASSERT_TRUE(calls.waitFor([&](const auto& seen) { return keyringCalls(seen).size() >= 2; }, patience))
        << "the launch called the keyring less than twice:\n"
        << calls.describe().toStdString();
    for (const test::BusMonitor::Message& call : keyringCalls(calls.messages()).mid(0, 2))
        ASSERT_TRUE(call.path == QLatin1String("/org/freedesktop/secrets")
                    && call.interface == QLatin1String("org.freedesktop.DBus.Properties")
                    && call.member == QLatin1String("GetAll"))
            << "not both the refresh and the clean-up wait for the keyring:\n"
            << calls.describe().toStdString();
    QElapsedTimer quitting;
    quitting.start();
    // Far below the 25-s D-Bus time-out that a quit waiting for the keyring would take.
    EXPECT_TRUE(test::endsOnStopSignal(*app, quitPatience, &log));
    std::printf("[ measured ] quit %lld ms after SIGTERM with the keyring stopped\n",
                static_cast<long long>(quitting.elapsed()));
    EXPECT_TRUE(log.contains(QStringLiteral("Vantory quit"))) << log.toStdString();
    // No address was read: the refresh still waited for the keyring when the quit came.
    EXPECT_FALSE(log.contains(QStringLiteral("Calendar link refresh failed"))) << log.toStdString();
}

TEST_F(AppLaunchLockedKeyringTest, ALockedKeyringAtLaunchKeepsTheItemAndLogsWhy)
{
    ASSERT_TRUE(lockDefaultKeyring());
    QProcess* app = start(false);
    ASSERT_TRUE(app->waitForStarted());
    // The pass ends with the caches, after it tried to delete the item.
    EXPECT_TRUE(waitUntil([&] { return !hasCacheFiles(orphan); })) << "no clean-up pass ran";
    const QString log = quit(app);
    EXPECT_TRUE(log.contains(
        QStringLiteral("com.vantory.app[CalendarLinks] error: Calendar link secret not deleted id=") + orphan.text()
        + QStringLiteral(" status=-25308 (keyring locked or interaction not allowed); retried "
                         "next time")))
        << log.toStdString();
    // Listing needs no unlocking: both items are still there, and the kept link's files too.
    EXPECT_EQ(secrets.allIDs(), (CalendarLinkSecretIDs{{kept, orphan}, std::nullopt}));
    for (const QString& file : cacheFiles(kept))
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

namespace {

// Runs as AppLaunchTests.Quit: the accessibility bus, through which the test finds the controls a
// user clicks, and a bus where nothing starts on demand. The calendar store cannot start there, so
// the meeting list offers to add a calendar link; the test's own panel host gives the status item
// its menu.
class AppLaunchQuitTest : public AppLaunchTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("VANTORY_X11_SESSION_ACCESSIBILITY") != QLatin1String("1"))
            GTEST_SKIP() << "needs run-in-x11-session --accessibility, as the CTest test AppLaunchTests.Quit";
        AppLaunchTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
        ASSERT_TRUE(activatable.isValid()) << activatable.error().message().toStdString();
        ASSERT_TRUE(activatable.value().filter(QStringLiteral("evolution")).isEmpty())
            << "the bus starts the calendar store: run on a bus without services, as AppLaunchTests.Quit";
        ASSERT_FALSE(bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value());
        accessibility_ = std::make_unique<test::AccessibilityBus>();
        ASSERT_EQ(accessibility_->error(), QString());
    }

    // Waits until the process shows an object of this name and role in one of its windows.
    std::optional<test::AccessibleObject> waitForObject(qint64 pid, const QString& name, const QString& role)
    {
        std::optional<test::AccessibleObject> found;
        // Nothing found by the end leaves `found` empty, which the caller reports.
        (void)QTest::qWaitFor(
            [&] {
                const std::optional<test::AccessibleObject> application = accessibility_->application(pid);
                if (!application)
                    return false;
                for (const test::AccessibleObject& window : accessibility_->windows(*application))
                    if ((found = accessibility_->find(window, name, role)))
                        return true;
                return false;
            },
            patience);
        return found;
    }

    // A click in the middle of the object, where a user clicks it.
    void click(const test::AccessibleObject& object)
    {
        const QRect box = accessibility_->extents(object);
        ASSERT_FALSE(box.isEmpty()) << accessibility_->name(object).toStdString();
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(box.center().x()),
                               QString::number(box.center().y()), QStringLiteral("click"), QStringLiteral("1")}),
            0);
    }

    std::unique_ptr<test::AccessibilityBus> accessibility_;
};

} // namespace

// The sheet that adds a calendar link refuses to close while it cancels, and Qt's own quit stops at
// a window that refuses: the menu's Quit and the stop signal (a logout's, or kill) end the
// application all the same, at once, in order.
TEST_F(AppLaunchQuitTest, QuitAndTheStopSignalEndTheApplicationWithTheAddSheetOpen)
{
    const QString lockPath = home_.dataHome() + QStringLiteral("/Vantory/com.vantory.app.lock");
    const QString sheetTitle = QStringLiteral("Add Calendar Link");
    test::FakeStatusNotifierWatcher panel;
    ASSERT_TRUE(panel.isRegistered());
    const struct {
        const char* name;
        bool fromMenu;
    } ways[] = {{"the status menu's Quit", true}, {"SIGTERM", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const qsizetype itemsBefore = panel.registeredItems().size();
        QProcess* app = start();
        ASSERT_TRUE(app->waitForStarted());
        const qint64 pid = app->processId();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.registeredItems().size() > itemsBefore; }, patience))
            << outcome(app);
        // The meeting list in the test window offers it: the calendar store is out of reach.
        const std::optional<test::AccessibleObject> add =
            waitForObject(pid, QStringLiteral("Add a calendar link\u2026"), QStringLiteral("push button"));
        ASSERT_TRUE(add) << outcome(app);
        ASSERT_NO_FATAL_FAILURE(click(*add));
        ASSERT_TRUE(QTest::qWaitFor([&] { return countViewable(finder_, sheetTitle) == 1; }, patience))
            << "the sheet did not open; " << outcome(app);
        ASSERT_TRUE(waitForObject(pid, QStringLiteral("Calendar link"), QString())) << outcome(app);

        QElapsedTimer quitting;
        quitting.start();
        QString log;
        if (way.fromMenu) {
            const int entry = menuEntry(pid, QStringLiteral("Quit Vantory"));
            ASSERT_NE(entry, 0) << outcome(app);
            const QDBusMessage clicked =
                callMenu(pid, QStringLiteral("Event"),
                         {entry, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
            ASSERT_EQ(clicked.type(), QDBusMessage::ReplyMessage) << clicked.errorMessage().toStdString();
            EXPECT_TRUE(test::endsWithStatus(*app, 0, quitPatience, &log));
        } else {
            EXPECT_TRUE(test::endsOnStopSignal(*app, quitPatience, &log));
        }
        std::printf("[ measured ] %s ended the application in %lld ms\n", way.name,
                    static_cast<long long>(quitting.elapsed()));
        EXPECT_FALSE(isLocked(lockPath));
        EXPECT_TRUE(log.contains(QStringLiteral("com.vantory.app[AppDelegate] info: Vantory quit")))
            << log.toStdString();
    }
}

// The user pressed Add Calendar, and the keyring answers nothing: the quit waits for the write no
// longer than the sheet's patience, and the log says which link was not added, by its name, never
// by its address.
TEST_F(AppLaunchQuitTest, AQuitThatCutsOffAnAddSaysWhichLinkWasNotAdded)
{
    // The loopback server's certificate joins the system's trust store in a mount namespace of the
    // application's own, which takes the administrator's rights.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, for a trust store of the application's own";
    test::FeedTestServer server;
    QTemporaryDir tlsFolder;
    ASSERT_TRUE(tlsFolder.isValid());
    test::TlsLoopbackFront front(quint16(QUrl(server.url(QStringLiteral("/"))).port()), tlsFolder.path());
    ASSERT_EQ(front.error(), QString());
    const QString feedPath = QStringLiteral("/partners/k7q2x9-s3cr3t.ics");
    server.setRoute(
        feedPath, test::FeedTestServer::Route(200, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantory//Tests//EN\r\n"
                                                   "X-WR-CALNAME:Partners\r\nEND:VCALENDAR\r\n"));
    const QString feedURL = front.url(feedPath);
    test::FakeStatusNotifierWatcher panel;
    ASSERT_TRUE(panel.isRegistered());

    QProcessEnvironment environment = sessionEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // In its mount namespace the system's certificate folder is the one with the loopback server's
    // certificate. `exec` keeps the process id.
    QProcess* app = start(
        environment, {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
                      QStringLiteral("private"), QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                      QStringLiteral("mount --bind \"$0\" /etc/ssl/certs && exec \"$1\""), front.trustStore()});
    ASSERT_TRUE(app->waitForStarted());
    const qint64 pid = app->processId();
    const std::optional<test::AccessibleObject> add =
        waitForObject(pid, QStringLiteral("Add a calendar link\u2026"), QStringLiteral("push button"));
    ASSERT_TRUE(add) << outcome(app);
    ASSERT_NO_FATAL_FAILURE(click(*add));
    const std::optional<test::AccessibleObject> linkField = waitForObject(pid, QStringLiteral("Calendar link"), {});
    ASSERT_TRUE(linkField) << "the sheet did not open; " << outcome(app);
    // No window manager runs here to give the sheet the keyboard: the test gives it, and the link
    // field has the sheet's focus from the start. Keys, not clicks, go on from there.
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                      QStringLiteral("--name"), QStringLiteral("^Add Calendar Link$"),
                                                      QStringLiteral("windowfocus"), QStringLiteral("--sync")}),
        0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessibility_->has(*linkField, test::AccessibilityBus::State::focused); },
                                patience));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), feedURL}),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessibility_->text(*linkField) == feedURL; }, patience))
        << accessibility_->text(*linkField).toStdString();
    // Return checks the address: the feed is downloaded, and the calendar named after it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}), 0);
    const std::optional<test::AccessibleObject> confirm =
        waitForObject(pid, QStringLiteral("Add Calendar"), QStringLiteral("push button"));
    ASSERT_TRUE(confirm) << "the check did not end; " << outcome(app);
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessibility_->has(*confirm, test::AccessibilityBus::State::sensitive); },
                                patience));

    // The session's keyring daemon, stopped; every call to it from now on is the Add's.
    StoppedKeyring keyring;
    ASSERT_NO_FATAL_FAILURE(stopKeyring(keyring));
    test::BusMonitor& calls = *keyring.calls;
    // Return in the link field, which still has the keyboard, adds it: no window manager raises the
    // sheet above the settings window here, so a click would land on that window.
    ASSERT_TRUE(accessibility_->has(*linkField, test::AccessibilityBus::State::focused));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}), 0);
    ASSERT_TRUE(calls.waitFor(
        [](const QList<test::BusMonitor::Message>& seen) {
            return std::any_of(seen.cbegin(), seen.cend(), [](const test::BusMonitor::Message& message) {
                return message.type == QLatin1String("mc");
            });
        },
        patience))
        << "the Add did not call the keyring:\n"
        << calls.describe().toStdString() << outcome(app);

    QElapsedTimer quitting;
    quitting.start();
    // Far below the 25-s D-Bus time-out that a quit waiting for the write would take, and far
    // above what a busy machine needs to quit once the sheet's patience has run out.
    QString log;
    EXPECT_TRUE(test::endsOnStopSignal(*app, quitPatience, &log));
    std::printf("[ measured ] quit %lld ms after SIGTERM with the Add's keyring write unanswered\n",
                static_cast<long long>(quitting.elapsed()));
    EXPECT_TRUE(log.contains(QStringLiteral("com.vantory.app[CalendarLinks] notice: Calendar link \"Partners\" not "
                                            "added: the keyring did not answer before Vantory quit\n")))
        << log.toStdString();
    for (const QString& part : {feedURL, feedPath, QStringLiteral("k7q2x9"), QStringLiteral("s3cr3t")})
        EXPECT_FALSE(log.contains(part)) << part.toStdString() << " in the log:\n" << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("com.vantory.app[AppDelegate] info: Vantory quit"))) << log.toStdString();
}

#include "AppLaunchTests.moc"
