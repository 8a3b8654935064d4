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
// runs (its name on the bus); also after it held still a while, so that calls the copy made meanwhile
// are left unanswered for good. Each time the copy ends by itself, with status 0, lets go of the lock,
// and says once why; no finalizer runs beside a thread still at work (the probe would abort).
TEST_F(AppLaunchSessionEndTest, TheSessionBusEndingAtAnyMomentEndsTheCopyWithOneLineSayingWhy)
{
    const QString lockPath = home_.dataHome() + QStringLiteral("/Vantory/com.vantory.app.lock");
    const QString why = QStringLiteral("The session bus is gone: Vantory quits");
    struct Moment {
        // Milliseconds after the start; -1: once the copy owns its name on the bus.
        int after;
        // Held still from then on, for that many milliseconds before it ends.
        int heldStill = 0;
    };
    for (const Moment moment : {Moment{0}, Moment{80}, Moment{100}, Moment{300}, Moment{1000}, Moment{-1},
                                Moment{0, 1000}, Moment{200, 1000}, Moment{-1, 1000}}) {
        SCOPED_TRACE(
            (moment.after < 0 ? std::string("once it runs") : std::to_string(moment.after) + " ms after the start")
            + (moment.heldStill > 0 ? ", held still first" : ""));
        test::OwnSessionBus bus;
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start (scripts/deps installs dbus)";
        QProcessEnvironment environment = probedEnvironment();
        environment.remove(QStringLiteral("VANTORY_UITEST_OPEN"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(bus.address()));
        QProcess* copy = start(environment);
        ASSERT_TRUE(copy->waitForStarted());
        if (moment.after >= 0) {
            QThread::msleep(moment.after);
        } else {
            const QString name = QStringLiteral("session-end-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            {
                const QDBusConnection own = QDBusConnection::connectToBus(QString::fromLatin1(bus.address()), name);
                ASSERT_TRUE(waitForApplicationName(copy, own)) << outcome(copy);
            }
            QDBusConnection::disconnectFromBus(name);
        }
        if (moment.heldStill > 0) {
            bus.freeze();
            QThread::msleep(moment.heldStill);
        }
        bus.end();
        QString log;
        ASSERT_TRUE(test::endsWithStatus(*copy, 0, quitPatience, &log));
        EXPECT_EQ(count(log, why), 1) << log.toStdString();
        expectProbeWasIn(log);
        EXPECT_FALSE(isLocked(lockPath));
    }
}

// The terminal it was started from closes (SIGHUP): it quits in order. Started with the hang-up
// ignored (nohup), it runs on, as asked.
TEST_F(AppLaunchSessionEndTest, AHangUpQuitsInOrderAndUnderNohupItIsIgnored)
{
    QProcessEnvironment environment = probedEnvironment();
    environment.remove(QStringLiteral("VANTORY_UITEST_OPEN"));
    QProcess* fromTerminal = start(environment);
    ASSERT_TRUE(waitForApplicationName(fromTerminal)) << outcome(fromTerminal);
    ::kill(pid_t(fromTerminal->processId()), SIGHUP);
    QString log;
    ASSERT_TRUE(test::endsWithStatus(*fromTerminal, 0, quitPatience, &log));
    EXPECT_TRUE(log.contains(QStringLiteral("info: Vantory quit"))) << log.toStdString();
    expectProbeWasIn(log);

    QProcess* underNohup = start(environment, {QStringLiteral("nohup")});
    ASSERT_TRUE(waitForApplicationName(underNohup)) << outcome(underNohup);
    // An ignored signal is dropped as it is sent, and a fatal one ends the process as it is sent:
    // once kill returns, a copy that answers has not been ended by it.
    ::kill(pid_t(underNohup->processId()), SIGHUP);
    QDBusConnection session = QDBusConnection::sessionBus();
    EXPECT_TRUE(roundTripThroughApplication(session)) << outcome(underNohup);
    EXPECT_TRUE(test::endsOnStopSignal(*underNohup, quitPatience));
}
