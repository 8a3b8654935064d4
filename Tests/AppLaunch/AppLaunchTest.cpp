/*
 * Starts copies of the application in a private X11 session and watches them from outside: through
 * standard error, /proc, X11 windows, file locks and D-Bus. start() puts each copy in processes_,
 * which owns it until TearDown() stops and deletes it. The waiting helpers poll up to a limit and
 * tell a timeout by their result, leaving the test to judge it. What waitForLog() reads from
 * standard error is gone from the process, so outcome() shows only the rest.
 */
#include "AppLaunch/AppLaunchTest.h"

#include "TestSupport/DBusMenuLayout.h"
#include "TestSupport/ProcessEnd.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace vantory;

namespace {

// Whether the process has a handler of its own for the stop signal (SIGTERM), as the kernel shows it:
// before that, the signal would end it by itself, as it ends any program that has not asked for it.
bool catchesStopSignal(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

} // namespace

void AppLaunchTest::SetUp()
{
    // Skipping in SetUp() keeps the test body from running, so no copy is started outside that
    // session.
    if (qEnvironmentVariable("VANTORY_PRIVATE_X11_SESSION") != QLatin1String("1"))
        GTEST_SKIP() << "needs the private X11 session of Tests/TestSupport/run-in-x11-session";
    ASSERT_TRUE(finder_.isConnected());
}

void AppLaunchTest::TearDown()
{
    // A copy the test left running ends as a logout ends it, and that end is checked like any other.
    for (QProcess* process : processes_) {
        if (process->state() != QProcess::NotRunning) {
            // EXPECT rather than ASSERT, so that one copy failing to stop does not keep the others
            // from being ended and deleted.
            EXPECT_TRUE(test::endsOnStopSignal(*process, quitPatience)) << "a copy still running at the test's end";
        }
        // QProcess's destructor kills a process that still runs, so a copy that did not heed the
        // signal does not outlive the test.
        delete process;
    }
}

QProcess* AppLaunchTest::start(bool openTestWindow)
{
    QProcessEnvironment environment = sessionEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // sessionEnvironment() has set this variable, so starting without the window means taking it
    // out again.
    if (!openTestWindow)
        environment.remove(QStringLiteral("VANTORY_UITEST_OPEN"));
    return start(environment);
}

QProcess* AppLaunchTest::start(const QProcessEnvironment& environment, const QStringList& launcher)
{
    auto* process = new QProcess;
    // Listed before it starts, so that TearDown() finds it even when the test fails early.
    processes_.append(process);
    process->setProcessEnvironment(environment);
    // The launcher's first entry becomes the program and the application's path its last argument:
    // nice, -n, 5 runs nice with -n, 5 and the executable.
    if (launcher.isEmpty())
        process->start(QStringLiteral(VANTORY_EXECUTABLE), {});
    else
        process->start(launcher.constFirst(), launcher.mid(1) + QStringList{QStringLiteral(VANTORY_EXECUTABLE)});
    return process;
}

QProcessEnvironment AppLaunchTest::sessionEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Taken out so that the copy inherits no platform choice from the test run; callers that want
    // xcb set it themselves.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("VANTORY_UITEST_OPEN"), QStringLiteral("1"));
    return environment;
}

QProcessEnvironment AppLaunchTest::probedEnvironment()
{
    QProcessEnvironment environment = sessionEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The dynamic loader only warns when it cannot preload a library and starts the program all
    // the same, so a test has to confirm the probe with expectProbeWasIn().
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VANTORY_FINALIZER_PROBE));
    return environment;
}

void AppLaunchTest::expectProbeWasIn(const QString& log)
{
    EXPECT_TRUE(log.contains(QStringLiteral("finalizer probe: in\n")))
        << "the finalizer probe was not in the copy; its log:\n"
        << log.toStdString();
}

// Adds to log rather than replacing it: a text already in it is found at once, and calls that
// share one log build up the whole output.
bool AppLaunchTest::waitForLog(QProcess* process, QString& log, const QString& text, qint64 limit)
{
    QElapsedTimer waited;
    waited.start();
    while (!log.contains(text) && waited.elapsed() < limit) {
        if (!process->waitForReadyRead(100) && process->state() == QProcess::NotRunning)
            break;
        log += QString::fromUtf8(process->readAllStandardError());
    }
    // Collects what the process wrote just before it ended, since the break above leaves the loop
    // without reading.
    log += QString::fromUtf8(process->readAllStandardError());
    return log.contains(text);
}

// Both the limit and the result count from the caller's timer, not from this call, so a timer
// started along with the process gives the time from launch to window, to within about one polling
// pause.
std::optional<qint64> AppLaunchTest::waitForTestWindow(const QElapsedTimer& since, qint64 limit)
{
    while (since.elapsed() < limit) {
        if (countViewable(finder_, testWindowTitle) > 0)
            return since.elapsed();
        QThread::msleep(10);
    }
    return std::nullopt;
}

std::string AppLaunchTest::outcome(QProcess* process)
{
    // Noted before the kill, as the end described below would otherwise be taken for the copy's
    // own.
    QString state = QStringLiteral("still running; ");
    if (process->state() == QProcess::NotRunning)
        state.clear();
    else
        process->kill();
    process->waitForFinished(patience);
    return (state + test::describeEnd(*process) + QStringLiteral(", its log:\n")
            + QString::fromUtf8(process->readAllStandardError()))
        .toStdString();
}

bool AppLaunchTest::waitUntilCatchesStopSignal(QProcess* process, int limitMSecs)
{
    if (!process->waitForStarted(limitMSecs))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < limitMSecs) {
        if (catchesStopSignal(process->processId()))
            return true;
        // A wait of 0 only lets QProcess notice that the process has ended, which saves polling
        // /proc until the limit.
        if (process->waitForFinished(0))
            return false;
        QThread::usleep(200);
    }
    return false;
}

int AppLaunchTest::threadCount(qint64 pid)
{
    // The kernel keeps one directory per thread here, so a process with a single thread gives 1;
    // -1 stands for a process that has gone.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    return tasks.exists() ? int(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()) : -1;
}

void AppLaunchTest::expectRefusedStart(QProcess* process, const QString& reason)
{
    QString log;
    EXPECT_TRUE(test::endsWithStatus(*process, 1, patience, &log));
    // Compares the whole log, so even one additional line of output fails the test.
    EXPECT_EQ(log, QStringLiteral("Vantory needs a graphical desktop session (X11, or XWayland under Wayland), but ")
                       + reason + QLatin1Char('\n'));
    EXPECT_TRUE(process->readAllStandardOutput().isEmpty());
}

QString AppLaunchTest::errorLines(const QString& log)
{
    QStringList errors;
    for (const QString& line : log.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("com.vantory.app[")) && line.contains(QStringLiteral("] error: ")))
            errors.append(line);
    return errors.join(QLatin1Char('\n'));
}

bool AppLaunchTest::roundTripThroughApplication(QDBusConnection& bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("com.vantory.app"), QStringLiteral("/com/vantory/app"),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    // Otherwise the bus could start the application just to answer, and the reply would say
    // nothing about a copy already running.
    call.setAutoStartService(false);
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, patience));
    bool answered = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&] { answered = true; });
    // Waiting in the event loop lets the watcher's finished signal arrive. On a timeout the first
    // half is already false, so isError() is asked only about a call that has finished.
    return QTest::qWaitFor([&] { return answered; }, patience) && !watcher.isError();
}

bool AppLaunchTest::waitForApplicationName(const QProcess* process, const QDBusConnection& bus)
{
    return QTest::qWaitFor(
        [&] {
            const QDBusReply<uint> owner = bus.interface()->servicePid(QStringLiteral("com.vantory.app"));
            // Compared by process, so the name being held by another copy does not count.
            return owner.isValid() && qint64(owner.value()) == process->processId();
        },
        patience);
}

QStringList AppLaunchTest::calendarReadRules()
{
    // D-Bus replies carry neither interface nor member, so they cannot be narrowed to the calendar
    // here; storeAnsweredARead() pairs them with their calls.
    return {QStringLiteral("type='method_call',interface='org.gnome.evolution.dataserver.Calendar',"
                           "member='GetObjectList'"),
            QStringLiteral("type='method_return'"), QStringLiteral("type='error'")};
}

bool AppLaunchTest::storeAnsweredARead(const test::BusMonitor& bus)
{
    const QList<test::BusMonitor::Message>& seen = bus.messages();
    return std::any_of(seen.cbegin(), seen.cend(), [&](const test::BusMonitor::Message& message) {
        return message.type == QLatin1String("mc") && bus.answerTo(message).has_value();
    });
}

QDBusMessage AppLaunchTest::callMenu(qint64 pid, const QString& method, const QVariantList& arguments)
{
    // For process 4711 the service is org.kde.StatusNotifierItem-4711-1.
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(pid),
                                       QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, patience);
}

int AppLaunchTest::menuEntry(qint64 pid, const QString& label)
{
    // Entry 0 is the menu's root. AboutToShow lets the application bring its entries up to date
    // before the layout is read, so it has to come first; -1 then asks for all levels below the
    // root.
    callMenu(pid, QStringLiteral("AboutToShow"), {0});
    return test::dbusMenuEntryID(
        callMenu(pid, QStringLiteral("GetLayout"), {0, -1, QStringList{QStringLiteral("label")}}), label);
}

int AppLaunchTest::countViewable(test::X11WindowTree& tree, const QString& title)
{
    const xcb_atom_t netName = tree.atom("_NET_WM_NAME"), utf8 = tree.atom("UTF8_STRING");
    int count = 0;
    for (const xcb_window_t window : tree.windows()) {
        // Viewable in X11 means mapped along with all its ancestors, so a window that merely
        // exists with this title is not counted.
        if (QString::fromUtf8(tree.property(window, netName, utf8)) == title && tree.isViewable(window))
            ++count;
    }
    return count;
}

AppLaunchTest::StoppedKeyring::~StoppedKeyring()
{
    // A pid of 0 or below would make kill() signal a whole process group.
    if (daemon > 0)
        ::kill(daemon, SIGCONT);
}

void AppLaunchTest::stopKeyring(StoppedKeyring& stopped)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QDBusReply<uint> daemon = bus->servicePid(QStringLiteral("org.freedesktop.secrets"));
    ASSERT_TRUE(daemon.isValid());
    const QDBusReply<QString> keyring = bus->serviceOwner(QStringLiteral("org.freedesktop.secrets"));
    ASSERT_TRUE(keyring.isValid());
    ASSERT_EQ(::kill(pid_t(daemon.value()), SIGSTOP), 0);
    // Set as soon as the stop has worked, so that the destructor resumes the daemon even when an
    // assertion below returns early.
    stopped.daemon = pid_t(daemon.value());
    // Callers may address the keyring by its unique name or by its well-known one, so there is a
    // rule for each.
    stopped.calls.emplace(QStringList{QStringLiteral("type='method_call',destination='%1'").arg(keyring.value()),
                                      QStringLiteral("type='method_call',destination='org.freedesktop.secrets'")});
    ASSERT_TRUE(stopped.calls->waitUntilWatching(patience))
        << "dbus-monitor did not start (scripts/deps installs dbus)";
}

bool AppLaunchTest::isLocked(const QString& path)
{
    // Opened without O_CREAT: a missing file counts as not locked and is not created.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The lock belongs to the opened file, not the process, so this new descriptor conflicts even
    // with a lock taken elsewhere in this process. If the attempt succeeds, closing the descriptor
    // gives the lock up again.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}
