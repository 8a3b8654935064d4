// A quit at any moment of a launch's first seconds: while the calendar store's registry is still
// being made (a store started afresh, or one slow to answer, takes seconds), a calendar is being
// read, a feed is downloading, or its address is still awaited from a keyring that has not answered
// yet. Each launch ends with status 0, never by a signal.

#include "AppLaunch/AppLaunchTest.h"

#include "EdsSupport/EdsServiceHold.h"
#include "EdsSupport/EdsTestCalendar.h"
#include "EdsSupport/EdsTestServices.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedTestServer.h"
#include "VantoryDBus/FakeStatusNotifierWatcher.h"

#include "Platform/Secret/KeychainCalendarLinkSecretStore.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "TestSupport/BusMonitor.h"
#include "TestSupport/CalendarLinkSecretPrinters.h"
#include "TestSupport/ProcessEnd.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <memory>
#include <optional>

using namespace vantory;

namespace {

QString icsTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// `count` meetings with a join link from `first` on, one every 70 minutes, and `series` daily
// meetings that began ten days before it: many of them in any launch's fetch window.
QStringList meetings(const QString& prefix, const QDateTime& first, int count, int series)
{
    QStringList made;
    const auto event = [&](int n, const QDateTime& start, const QString& rule) {
        return QStringLiteral("BEGIN:VEVENT\r\nUID:%1-%2@tests\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:%3\r\n"
                              "DTEND:%4\r\n%5SUMMARY:%1 meeting %2\r\nDESCRIPTION:Join: https://zoom.us/j/8123%6\r\n"
                              "END:VEVENT\r\n")
            .arg(prefix, QString::number(n), icsTime(start), icsTime(start.addSecs(1800)), rule)
            .arg(n, 6, 10, QLatin1Char('0'));
    };
    for (int n = 0; n < count; ++n)
        made.append(event(n, first.addSecs(qint64(n) * 70 * 60), QString()));
    for (int n = count; n < count + series; ++n)
        made.append(
            event(n, first.addDays(-10).addSecs(qint64(n) * 11 * 60), QStringLiteral("RRULE:FREQ=DAILY;COUNT=40\r\n")));
    return made;
}

// Runs as AppLaunchTests.QuitAtAnyMoment, in a session of its own: it stops the calendar store's
// services of its bus, on which the store starts on demand, between launches, and holds them still. It has the keyring,
// and the test's own panel host gives the status item its menu, whose Quit is one of the ways.
class AppLaunchQuitAtAnyMomentTest : public AppLaunchTest {
protected:
    void SetUp() override
    {
        AppLaunchTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (qEnvironmentVariable("VANTORY_PRIVATE_KEYRING") != QLatin1String("1"))
            GTEST_SKIP() << "needs the keyring of run-in-x11-session --keyring";
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
        ASSERT_TRUE(activatable.isValid()) << activatable.error().message().toStdString();
        ASSERT_FALSE(activatable.value().filter(QStringLiteral("org.gnome.evolution.dataserver.Sources")).isEmpty())
            << "the bus does not start the calendar store: run on a bus with the desktop's services, as "
               "AppLaunchTests.QuitAtAnyMoment";
        ASSERT_FALSE(bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value());
        // This whole session is throw-away: its calendar store may be written to and stopped.
        qputenv("VANTORY_PRIVATE_EDS_SESSION", "1");
        panel_ = std::make_unique<test::FakeStatusNotifierWatcher>();
        ASSERT_TRUE(panel_->isRegistered());
    }
    void TearDown() override
    {
        AppLaunchTest::TearDown();
        qunsetenv("VANTORY_PRIVATE_EDS_SESSION");
    }

    // Six calendars of the local store besides the built-in one, each with meetings through the
    // fetch window: a launch's refresh opens and reads each.
    static void fillCalendarStore(const QDateTime& first)
    {
        for (int calendar = 0; calendar < 6; ++calendar) {
            QString error;
            const std::unique_ptr<test::EdsTestCalendar> made = test::EdsTestCalendar::create(
                QStringLiteral("Team %1").arg(calendar), QStringLiteral("#3584e4"), QStringLiteral("local"), &error);
            ASSERT_TRUE(made) << error.toStdString();
            ASSERT_TRUE(made->add(meetings(QStringLiteral("team%1").arg(calendar), first, 60, 10), &error))
                << error.toStdString();
        }
    }

    // Two calendar links, both switched on, their addresses in the keyring: one feed the server
    // sends whole (400 meetings, parsed and expanded once downloaded), one whose download stalls
    // after its first bytes, so that from its start on a download is under way.
    void subscribeFeeds(const QDateTime& first)
    {
        const QByteArray feed =
            ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantory//Quit//EN\r\n"
             + meetings(QStringLiteral("feed"), first, 360, 40).join(QString()).toUtf8() + "END:VCALENDAR\r\n");
        server_.setRoute(QStringLiteral("/whole.ics"), test::FeedTestServer::Route(200, feed));
        server_.setRoute(QStringLiteral("/stalled.ics"), test::FeedTestServer::Route(200, feed).stallingAfter(4096));
        KeychainCalendarLinkSecretStore secrets(KeychainCalendarLinkSecretStore::applicationService());
        const CalendarLinkSecretIDs earlier = secrets.allIDs();
        ASSERT_EQ(earlier.error, std::nullopt);
        for (const Uuid& id : earlier.ids)
            ASSERT_EQ(secrets.removeURL(id), std::nullopt);
        ASSERT_EQ(secrets.setURL(*Url::parse(server_.url(QStringLiteral("/whole.ics"))), whole_), std::nullopt);
        ASSERT_EQ(secrets.setURL(*Url::parse(server_.url(QStringLiteral("/stalled.ics"))), stalled_), std::nullopt);
        KeyValueStore defaults(KeyValueStore::defaultFilePath());
        SettingsStore settings(defaults);
        VantorySettings record = settings.settings();
        record.calendars.calendarLinks = {CalendarLink{whole_, QStringLiteral("Partners"), std::nullopt},
                                          CalendarLink{stalled_, QStringLiteral("Vendors"), std::nullopt}};
        record.calendars.disabledCalendarLinkIDs.clear();
        ASSERT_EQ(settings.save(record), std::nullopt);
    }

    std::unique_ptr<test::FakeStatusNotifierWatcher> panel_;
    test::FeedTestServer server_;
    const Uuid whole_ = Uuid::create();
    const Uuid stalled_ = Uuid::create();
};

} // namespace

// The delays only spread the quits over the launch; what a launch must do is end with status 0
// within the quit's bound, whatever it was doing.
TEST_F(AppLaunchQuitAtAnyMomentTest, AQuitAtAnyMomentOfTheFirstSecondsEndsWithStatusZero)
{
    const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(-6 * 3600);
    ASSERT_NO_FATAL_FAILURE(fillCalendarStore(first));
    ASSERT_NO_FATAL_FAILURE(subscribeFeeds(first));
    // The launches' reads of a calendar's events, to show that the quits met them.
    test::BusMonitor reads({QStringLiteral("type='method_call',interface='org.gnome.evolution.dataserver.Calendar',"
                                           "member='GetObjectList'")});
    ASSERT_TRUE(reads.waitUntilWatching(patience)) << "dbus-monitor did not start (scripts/deps installs dbus)";
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QDBusReply<uint> keyring = bus->servicePid(QStringLiteral("org.freedesktop.secrets"));
    ASSERT_TRUE(keyring.isValid());

    // The launch's first refresh starts the calendar store's registry (which first loads the mail
    // providers' modules), the keyring's reads and the feeds' downloads as its event loop first
    // runs, which is when a stop signal caught at once is handled; the bus name is taken soon after.
    enum class From { catchesStopSignal, busName };
    enum class Way { stopSignal, statusMenu };
    // The calendar store as the launch finds it: started afresh (its registry loads its sources and
    // modules, and its factory opens the calendars anew), running, or with its registry or its
    // calendar factory answering nothing until a moment around the quit, as a store slow to answer.
    enum class Store { fresh, running, registryAnswersLate, calendarsAnswerLate };
    const struct {
        From from;
        int delayMSecs;
        Way way;
        Store store;
        // For a store that answers late: when it answers, in milliseconds after the quit (before it,
        // when negative).
        int answersMSecs;
        // How long from the start the keyring answers nothing (it is stopped): the feeds' addresses
        // and the clean-up's listing wait for it.
        int keyringMSecs;
    } moments[] = {
        {From::catchesStopSignal, 0, Way::stopSignal, Store::fresh, 0, 0},
        {From::catchesStopSignal, 30, Way::stopSignal, Store::fresh, 0, 1500},
        {From::busName, 0, Way::stopSignal, Store::registryAnswersLate, -20, 0},
        {From::busName, 20, Way::stopSignal, Store::registryAnswersLate, 0, 1500},
        {From::busName, 50, Way::stopSignal, Store::registryAnswersLate, 30, 0},
        {From::busName, 300, Way::stopSignal, Store::calendarsAnswerLate, -10, 0},
        {From::busName, 600, Way::statusMenu, Store::fresh, 0, 0},
        {From::busName, 1000, Way::stopSignal, Store::calendarsAnswerLate, 20, 1500},
        {From::busName, 1500, Way::statusMenu, Store::registryAnswersLate, -10, 1500},
        {From::busName, 2000, Way::stopSignal, Store::fresh, 0, 1500},
        {From::busName, 2500, Way::statusMenu, Store::calendarsAnswerLate, 50, 0},
        {From::busName, 3000, Way::stopSignal, Store::running, 0, 0},
    };
    for (const auto& moment : moments) {
        const QString when = moment.from == From::catchesStopSignal ? QStringLiteral("it catches the stop signal")
                                                                    : QStringLiteral("it owns its bus name");
        const QString answers = moment.answersMSecs < 0
                                    ? QStringLiteral("%1 ms before the quit").arg(-moment.answersMSecs)
                                    : QStringLiteral("%1 ms after the quit").arg(moment.answersMSecs);
        const QString store = QStringList{
            QStringLiteral("the store started afresh"),
            QStringLiteral("the store running"),
            QStringLiteral("the registry answering %1").arg(answers),
            QStringLiteral("the calendars answering %1").arg(answers),
        }[int(moment.store)];
        const QString name =
            QStringLiteral("%1 %2 ms after %3, %4, the keyring silent for %5 ms")
                .arg(moment.way == Way::stopSignal ? QStringLiteral("SIGTERM") : QStringLiteral("the menu's Quit"))
                .arg(moment.delayMSecs)
                .arg(when, store)
                .arg(moment.keyringMSecs);
        SCOPED_TRACE(name.toStdString());
        if (moment.store == Store::fresh) {
            QString error;
            ASSERT_TRUE(test::EdsTestServices::stop(patience, &error)) << error.toStdString();
        }
        std::optional<test::EdsServiceHold> late;
        if (moment.store == Store::registryAnswersLate || moment.store == Store::calendarsAnswerLate) {
            late.emplace(moment.store == Store::registryAnswersLate ? test::EdsServiceHold::Service::sourceRegistry
                                                                    : test::EdsServiceHold::Service::calendarFactory);
            ASSERT_TRUE(late->isHeld()) << late->error().toStdString();
        }
        const qsizetype itemsBefore = panel_->registeredItems().size();
        bool keyringStopped = moment.keyringMSecs > 0 && ::kill(pid_t(keyring.value()), SIGSTOP) == 0;
        const auto resume = [&] {
            if (keyringStopped)
                ::kill(pid_t(keyring.value()), SIGCONT);
            keyringStopped = false;
        };
        const auto resumeAtTheEnd = qScopeGuard(resume);
        QTimer keyringAnswers;
        keyringAnswers.setSingleShot(true);
        QObject::connect(&keyringAnswers, &QTimer::timeout, resume);
        QElapsedTimer sinceStart;
        sinceStart.start();
        QProcess* app = start(false);
        if (keyringStopped)
            keyringAnswers.start(moment.keyringMSecs);
        QString log;
        const bool reached = moment.from == From::catchesStopSignal ? waitUntilCatchesStopSignal(app, patience)
                                                                    : waitForApplicationName(app);
        if (!reached) {
            ADD_FAILURE() << "the launch did not get that far; " << outcome(app);
            continue;
        }
        QTest::qWait(moment.delayMSecs);
        // The copy that finds the store running quits only once its feeds are downloading, however
        // slow a loaded machine made its start: so the quits meet the downloads whatever the load.
        if (moment.store == Store::running) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return !server_.requests(QStringLiteral("/whole.ics")).isEmpty()
                           && !server_.requests(QStringLiteral("/stalled.ics")).isEmpty();
                },
                patience))
                << "the copy never downloaded its feeds";
        }
        if (late && moment.answersMSecs <= 0) {
            late->release();
            QThread::msleep(-moment.answersMSecs);
        }
        // The quit is asked for while the copy runs (as far as this process has seen); one that has
        // ended, or a menu that could not be used, leaves the stop signal's check, which says so.
        bool asked = false;
        if (moment.way == Way::statusMenu) {
            const qint64 pid = app->processId();
            const bool shown = QTest::qWaitFor(
                [&] { return panel_->registeredItems().size() > itemsBefore || app->state() == QProcess::NotRunning; },
                patience);
            const int entry = shown ? menuEntry(pid, QStringLiteral("Quit Vantory")) : 0;
            const QDBusMessage clicked =
                entry == 0 ? QDBusMessage()
                           : callMenu(pid, QStringLiteral("Event"),
                                      {entry, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
            EXPECT_NE(entry, 0) << "no Quit in the status menu";
            EXPECT_EQ(clicked.type(), QDBusMessage::ReplyMessage) << clicked.errorMessage().toStdString();
            asked = clicked.type() == QDBusMessage::ReplyMessage;
        } else if (app->state() != QProcess::NotRunning) {
            app->terminate();
            asked = true;
        }
        const qint64 quitAt = sinceStart.elapsed();
        if (late && late->isHeld()) {
            QThread::msleep(moment.answersMSecs);
            late->release();
        }
        EXPECT_TRUE(asked ? test::endsWithStatus(*app, 0, quitPatience, &log)
                          : test::endsOnStopSignal(*app, quitPatience, &log))
            << "quit " << quitAt << " ms after the start";
        std::printf("[ measured ] %s: quit %lld ms after the start, %s %lld ms later\n", name.toUtf8().constData(),
                    static_cast<long long>(quitAt), test::describeEnd(*app).toUtf8().constData(),
                    static_cast<long long>(sinceStart.elapsed() - quitAt));
    }
    // The quits met the store's reads and the feeds' downloads.
    EXPECT_TRUE(reads.waitFor([](const auto& seen) { return !seen.isEmpty(); }, patience))
        << "no launch read a calendar of the store";
    EXPECT_FALSE(server_.requests(QStringLiteral("/whole.ics")).isEmpty()) << "no launch downloaded a feed";
    EXPECT_FALSE(server_.requests(QStringLiteral("/stalled.ics")).isEmpty()) << "no launch downloaded a feed";
}
