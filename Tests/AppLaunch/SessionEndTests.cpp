// The session of a running copy ends under it: its bus goes, or the terminal it was started from
// closes. The copy ends with status 0 and says why, never by a signal nor running on.

#include "AppLaunch/AppLaunchTest.h"

#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "TestSupport/BusMonitor.h"
#include "TestSupport/OwnSessionBus.h"
#include "TestSupport/ProcessEnd.h"

#include <QDBusConnection>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

using namespace vantory;

namespace {

class AppLaunchSessionEndTest : public AppLaunchTest {
protected:
    enum class When {
        // The bus has ended before the copy starts: it never reaches it.
        beforeTheStart,
        afterTheStart,
        // The copy owns its name on the bus.
        onceItRuns,
        // The calendar store has answered a read of the copy's, and the keyring a call.
        onceTheStoreAndKeyringAnswered,
        // The bus is held still as the start sends its first request for a name (the status item's or
        // the application's), which waits for the answer, blocking, before the start goes on.
        atTheStartsFirstNameRequest,
    };
    enum class Ending { terminated, killed };
    struct Moment {
        When when;
        // Milliseconds after the start, or after the event `when` names.
        int afterMSecs = 0;
        // Held still from then on, for that many milliseconds before it ends.
        int heldStillMSecs = 0;
        Ending ending = Ending::terminated;

        std::string describe() const
        {
            std::string text = std::vector<std::string>{"before the start", "after the start", "once it runs",
                                                        "once the store and the keyring answered",
                                                        "at the start's first name request"}[size_t(when)];
            if (afterMSecs > 0)
                text = when == When::afterTheStart ? std::to_string(afterMSecs) + " ms " + text
                                                   : text + ", " + std::to_string(afterMSecs) + " ms later";
            if (heldStillMSecs > 0)
                text += ", held still for " + std::to_string(heldStillMSecs) + " ms";
            return text + (ending == Ending::killed ? ", killed" : ", terminated");
        }
    };

    static int count(const QString& log, const QString& text) { return int(log.count(text)); }

    // Whether a call to `interface` of the copy's has been answered, as the bus passed them on.
    static bool answered(const test::BusMonitor& calls, const QString& interface)
    {
        const QList<test::BusMonitor::Message>& seen = calls.messages();
        return std::any_of(seen.cbegin(), seen.cend(), [&](const test::BusMonitor::Message& message) {
            return message.type == QLatin1String("mc")
                   && message.interface == interface && calls.answerTo(message).has_value();
        });
    }

    // A copy on a bus of its own (with `services`), whose bus ends at `moment`: the copy ends by
    // itself, with status 0, lets go of the lock and says once why. It never raises a stop signal at
    // itself (GIO does, when the bus of a connection that ends the process on its close goes: that
    // quit could come before the line), and no finalizer runs beside a thread still at work (the
    // finalizer probe would abort).
    void endTheBusAt(const Moment& moment, test::OwnSessionBus::Services services)
    {
        const QString lockPath = home_.dataHome() + QStringLiteral("/Vantory/com.vantory.app.lock");
        const QString why = QStringLiteral("The session bus is gone: Vantory quits");
        test::OwnSessionBus bus(services);
        ASSERT_FALSE(bus.address().isEmpty())
            << "dbus-daemon, the calendar store or gnome-keyring-daemon did not start (scripts/deps installs them)";
        QProcessEnvironment environment = probedEnvironment();
        environment.remove(QStringLiteral("VANTORY_UITEST_OPEN"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(bus.address()));
        QString preloads =
            environment.value(QStringLiteral("LD_PRELOAD")) + QStringLiteral(":" VANTORY_SELF_TERMINATION_PROBE);
        if (moment.when == When::atTheStartsFirstNameRequest) {
            preloads += QStringLiteral(":" VANTORY_FREEZE_BUS_AT_CALL);
            environment.insert(QStringLiteral("VANTORY_FREEZE_BUS_AT"), QStringLiteral("RequestName"));
            environment.insert(QStringLiteral("VANTORY_FREEZE_BUS_PID"), QString::number(bus.daemonProcessId()));
        }
        environment.insert(QStringLiteral("LD_PRELOAD"), preloads);
        std::optional<test::BusMonitor> calls;
        if (moment.when == When::onceTheStoreAndKeyringAnswered) {
            calls.emplace(calendarReadRules()
                              << QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Service'"),
                          bus.address());
            ASSERT_TRUE(calls->waitUntilWatching(patience))
                << "dbus-monitor did not start (scripts/deps installs dbus)";
        }
        if (moment.when == When::beforeTheStart)
            bus.end();

        QProcess* copy = start(environment);
        ASSERT_TRUE(copy->waitForStarted());
        QString log;
        switch (moment.when) {
        case When::beforeTheStart:
        case When::afterTheStart:
            break;
        case When::onceItRuns: {
            const QString name = QStringLiteral("session-end-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            {
                const QDBusConnection own = QDBusConnection::connectToBus(QString::fromLatin1(bus.address()), name);
                ASSERT_TRUE(waitForApplicationName(copy, own)) << outcome(copy);
            }
            QDBusConnection::disconnectFromBus(name);
            break;
        }
        case When::onceTheStoreAndKeyringAnswered:
            ASSERT_TRUE(calls->waitFor(
                [&](const auto&) {
                    return (answered(*calls, QStringLiteral("org.gnome.evolution.dataserver.Calendar"))
                            && answered(*calls, QStringLiteral("org.freedesktop.Secret.Service")))
                           || copy->state() == QProcess::NotRunning;
                },
                patience))
                << "the calendar store or the keyring answered nothing; the calls seen:\n"
                << calls->describe().toStdString();
            ASSERT_EQ(copy->state(), QProcess::Running) << outcome(copy);
            break;
        case When::atTheStartsFirstNameRequest:
            ASSERT_TRUE(waitForLog(copy, log, QStringLiteral("freeze-bus-at-call probe: the bus held still")))
                << log.toStdString();
            break;
        }
        QThread::msleep(moment.afterMSecs);
        if (moment.heldStillMSecs > 0) {
            bus.freeze();
            QThread::msleep(moment.heldStillMSecs);
        }
        if (moment.ending == Ending::killed)
            bus.kill();
        else
            bus.end();
        ASSERT_TRUE(test::endsWithStatus(*copy, 0, quitPatience, &log));
        EXPECT_EQ(count(log, why), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("self-termination probe: in\n")))
            << "the self-termination probe was not in the copy; its log:\n"
            << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("self-termination probe: the process raised SIGTERM")))
            << log.toStdString();
        expectProbeWasIn(log);
        EXPECT_FALSE(isLocked(lockPath));
    }
};

} // namespace

// The bus goes at a spread of moments: before the copy could reach it, while it starts, and once it
// runs (its name on the bus); also after it held still a while, so that calls the copy made meanwhile
// are left unanswered, and as a call of the start's that blocks waits for its answer. It ends as a
// daemon that is told to (which first answers the calls it queued) or is killed (which answers none:
// a call that blocks then waits for good, and only the watch's patience ends the copy).
TEST_F(AppLaunchSessionEndTest, TheSessionBusEndingAtAnyMomentEndsTheCopyWithOneLineSayingWhy)
{
    using enum When;
    using enum Ending;
    for (const Moment moment : {
             Moment{beforeTheStart},
             Moment{afterTheStart},
             Moment{afterTheStart, 80},
             Moment{afterTheStart, 100},
             Moment{afterTheStart, 300},
             Moment{afterTheStart, 1000},
             Moment{onceItRuns},
             Moment{afterTheStart, 0, 1000},
             Moment{afterTheStart, 200, 1000},
             Moment{onceItRuns, 0, 1000},
             Moment{atTheStartsFirstNameRequest, 0, 500},
             Moment{afterTheStart, 0, 0, killed},
             Moment{afterTheStart, 100, 0, killed},
             Moment{onceItRuns, 0, 0, killed},
             Moment{afterTheStart, 0, 1000, killed},
             Moment{afterTheStart, 100, 1000, killed},
             Moment{afterTheStart, 200, 1000, killed},
             Moment{onceItRuns, 0, 1000, killed},
             Moment{atTheStartsFirstNameRequest, 0, 500, killed},
         }) {
        SCOPED_TRACE(moment.describe());
        endTheBusAt(moment, test::OwnSessionBus::Services::none);
        if (HasFatalFailure())
            return;
    }
}

// On a bus where the calendar store starts on demand and a keyring runs, whose libraries make GIO
// connections of their own to the bus, at any moment of the copy's life: while the store still starts,
// once it runs, once the store and the keyring have answered it, and later.
TEST_F(AppLaunchSessionEndTest, TheSessionBusEndingAfterTheCalendarStoreAndKeyringWereUsedEndsTheCopyWithOneLine)
{
    // A calendar link, switched on: each launch looks its address up in the keyring, and its clean-up
    // lists the keyring's items.
    KeyValueStore defaults(KeyValueStore::defaultFilePath());
    SettingsStore settings(defaults);
    VantorySettings record = settings.settings();
    record.calendars.calendarLinks = {CalendarLink{Uuid::create(), QStringLiteral("Partners"), std::nullopt}};
    record.calendars.disabledCalendarLinkIDs.clear();
    ASSERT_EQ(settings.save(record), std::nullopt);
    using enum When;
    using enum Ending;
    for (const Moment moment : {
             Moment{afterTheStart, 300},
             Moment{onceItRuns},
             Moment{onceTheStoreAndKeyringAnswered},
             Moment{onceTheStoreAndKeyringAnswered, 0, 0, killed},
             Moment{onceTheStoreAndKeyringAnswered, 1000, 1000, killed},
         }) {
        SCOPED_TRACE(moment.describe());
        endTheBusAt(moment, test::OwnSessionBus::Services::calendarStoreAndKeyring);
        if (HasFatalFailure())
            return;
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
