// The vantory executable started as a user starts it: in a private X11 session with its own bus,
// on which the calendar store starts on demand.

#include "X11WindowTree.h"

#include "TestSupport/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace vantory;

namespace {

const QString testWindowTitle = QStringLiteral("Vantory UI Test");

// The viewable windows of the display with this title.
int countViewable(test::X11WindowTree& tree, const QString& title)
{
    const xcb_atom_t netName = tree.atom("_NET_WM_NAME"), utf8 = tree.atom("UTF8_STRING");
    int count = 0;
    for (const xcb_window_t window : tree.windows()) {
        if (QString::fromUtf8(tree.property(window, netName, utf8)) == title && tree.isViewable(window))
            ++count;
    }
    return count;
}

bool isLocked(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

class AppLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("VANTORY_PRIVATE_X11_SESSION") != QLatin1String("1"))
            GTEST_SKIP() << "needs the private X11 session of Tests/TestSupport/run-in-x11-session";
        ASSERT_TRUE(finder_.isConnected());
    }
    void TearDown() override
    {
        for (QProcess* process : processes_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }

    QProcess* start(bool openTestWindow = true)
    {
        auto* process = new QProcess;
        processes_.append(process);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (openTestWindow)
            environment.insert(QStringLiteral("VANTORY_UITEST_OPEN"), QStringLiteral("1"));
        else
            environment.remove(QStringLiteral("VANTORY_UITEST_OPEN"));
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(VANTORY_EXECUTABLE), {});
        return process;
    }

    // How long until the test window is on screen; nothing when it did not come within `limit`.
    std::optional<qint64> waitForTestWindow(const QElapsedTimer& since, qint64 limit = 20'000)
    {
        while (since.elapsed() < limit) {
            if (countViewable(finder_, testWindowTitle) > 0)
                return since.elapsed();
            QThread::msleep(10);
        }
        return std::nullopt;
    }

    static QString errorLines(const QString& log)
    {
        QStringList errors;
        for (const QString& line : log.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("com.vantory.app[")) && line.contains(QStringLiteral("] error: ")))
                errors.append(line);
        return errors.join(QLatin1Char('\n'));
    }

    test::TemporaryHome home_;
    test::X11WindowTree finder_;
    QList<QProcess*> processes_;
};

} // namespace

TEST_F(AppLaunchTest, StartsOnceShowsTheTestWindowAndQuitsInOrderOnTerm)
{
    const QString lockPath = home_.dataHome() + QStringLiteral("/Vantory/com.vantory.app.lock");
    QElapsedTimer clock;
    clock.start();
    QProcess* first = start();
    ASSERT_TRUE(first->waitForStarted());
    const std::optional<qint64> shownAfter = waitForTestWindow(clock);
    ASSERT_TRUE(shownAfter) << first->readAllStandardError().toStdString();
    std::printf("[ measured ] test window on screen %lld ms after the start\n", static_cast<long long>(*shownAfter));
    RecordProperty("testWindowMilliseconds", int(*shownAfter));
    EXPECT_TRUE(isLocked(lockPath));

    // A second copy ends at once, without a window, and leaves the first as it was.
    QElapsedTimer second;
    second.start();
    QProcess* copy = start();
    ASSERT_TRUE(copy->waitForFinished(10'000));
    std::printf("[ measured ] second copy ended %lld ms after its start\n", static_cast<long long>(second.elapsed()));
    EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy->exitCode(), 0);
    EXPECT_TRUE(copy->readAllStandardError().isEmpty());
    EXPECT_EQ(countViewable(finder_, testWindowTitle), 1);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(isLocked(lockPath));

    // Let the first refresh reach the calendar store before asking the copy to quit.
    QThread::msleep(1500);
    ::kill(pid_t(first->processId()), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(10'000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(isLocked(lockPath));
    const QString log = QString::fromUtf8(first->readAllStandardError());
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
    while (!isLocked(lockPath) && waited.elapsed() < 20'000)
        QThread::msleep(10);
    ASSERT_TRUE(isLocked(lockPath));
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(5000));

    QElapsedTimer clock;
    clock.start();
    QProcess* next = start();
    ASSERT_TRUE(next->waitForStarted());
    EXPECT_TRUE(waitForTestWindow(clock)) << next->readAllStandardError().toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
}
