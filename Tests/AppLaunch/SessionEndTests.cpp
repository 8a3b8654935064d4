// The session of a running copy ends under it: its bus goes, or the terminal it was started from
// closes. The copy ends with status 0 and says why, never by a signal nor running on.

#include "AppLaunch/AppLaunchTest.h"

#include "TestSupport/OwnSessionBus.h"
#include "TestSupport/ProcessEnd.h"

#include <QDBusConnection>
#include <QThread>
#include <QUuid>

#include <csignal>

using namespace vantory;

namespace {

class AppLaunchSessionEndTest : public AppLaunchTest {
protected:
    static int count(const QString& log, const QString& text) { return int(log.count(text)); }
};

} // namespace

// The bus goes at a spread of moments: before the copy could reach it, while it starts, and once it
// runs (its name on the bus). Each time the copy ends by itself, lets go of the lock, and says once why.
TEST_F(AppLaunchSessionEndTest, TheSessionBusEndingAtAnyMomentEndsTheCopyWithOneLineSayingWhy)
{
    const QString lockPath = home_.dataHome() + QStringLiteral("/Vantory/com.vantory.app.lock");
    const QString why = QStringLiteral("The session bus is gone: Vantory quits");
    // Milliseconds after the start; -1: once the copy owns its name on the bus.
    for (const int moment : {0, 80, 100, 300, 1000, -1}) {
        SCOPED_TRACE(moment < 0 ? std::string("once it runs") : std::to_string(moment) + " ms after the start");
        test::OwnSessionBus bus;
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start (scripts/deps installs dbus)";
        QProcessEnvironment environment = sessionEnvironment();
        environment.remove(QStringLiteral("VANTORY_UITEST_OPEN"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(bus.address()));
        QProcess* copy = start(environment);
        ASSERT_TRUE(copy->waitForStarted());
        if (moment >= 0) {
            QThread::msleep(moment);
        } else {
            const QString name = QStringLiteral("session-end-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            {
                const QDBusConnection own = QDBusConnection::connectToBus(QString::fromLatin1(bus.address()), name);
                ASSERT_TRUE(waitForApplicationName(copy, own)) << outcome(copy);
            }
            QDBusConnection::disconnectFromBus(name);
        }
        bus.end();
        QString log;
        ASSERT_TRUE(test::endsWithStatus(*copy, 0, quitPatience, &log));
        EXPECT_EQ(count(log, why), 1) << log.toStdString();
        EXPECT_FALSE(isLocked(lockPath));
    }
}

// The terminal it was started from closes (SIGHUP): it quits in order. Started with the hang-up
// ignored (nohup), it runs on, as asked.
TEST_F(AppLaunchSessionEndTest, AHangUpQuitsInOrderAndUnderNohupItIsIgnored)
{
    QProcess* fromTerminal = start(false);
    ASSERT_TRUE(waitForApplicationName(fromTerminal)) << outcome(fromTerminal);
    ::kill(pid_t(fromTerminal->processId()), SIGHUP);
    QString log;
    ASSERT_TRUE(test::endsWithStatus(*fromTerminal, 0, quitPatience, &log));
    EXPECT_TRUE(log.contains(QStringLiteral("info: Vantory quit"))) << log.toStdString();

    QProcessEnvironment environment = sessionEnvironment();
    environment.remove(QStringLiteral("VANTORY_UITEST_OPEN"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess* underNohup = start(environment, {QStringLiteral("nohup")});
    ASSERT_TRUE(waitForApplicationName(underNohup)) << outcome(underNohup);
    // An ignored signal is dropped as it is sent, and a fatal one ends the process as it is sent:
    // once kill returns, a copy that answers has not been ended by it.
    ::kill(pid_t(underNohup->processId()), SIGHUP);
    QDBusConnection session = QDBusConnection::sessionBus();
    EXPECT_TRUE(roundTripThroughApplication(session)) << outcome(underNohup);
    EXPECT_TRUE(test::endsOnStopSignal(*underNohup, quitPatience));
}
