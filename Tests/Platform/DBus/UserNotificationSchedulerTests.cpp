#include "Platform/DBus/UserNotificationScheduler.h"
#include "SharedCore/Iso8601.h"

#include "Platform/DBus/FakeNotificationServer.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QTest>
#include <QTimer>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::FakeNotificationServer;

// These tests own org.freedesktop.Notifications, which must never happen on the desktop's own bus.
class UserNotificationSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VANTORY_PRIVATE_SESSION_BUS"))
            GTEST_SKIP() << "runs only inside the private session bus that CTest starts for it";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }

    // Real time moved by `offsetMSecs`, so the scheduler's timer and its clock agree until a test
    // jumps the clock.
    Instant now() const { return Instant::now().addMSecs(offsetMSecs); }
    UserNotificationScheduler::Clock clock()
    {
        return [this] { return now(); };
    }

    static MeetingNotificationRequest request(const QString& id, Instant fireDate, QString title = u"Standup"_s,
                                              QString body = u"Starts in 5 minutes"_s)
    {
        return {id, std::move(title), std::move(body), fireDate, u"E1-762775200"_s};
    }

    QStringList pending(UserNotificationScheduler& scheduler, const QString& prefix = u"meeting-"_s)
    {
        return QCoro::waitFor(scheduler.pendingRequestIDs(prefix));
    }

    // Two answers of the server to calls on the scheduler's connection. A notification on its way
    // when they were asked for has reached the server by then: its question for the server's
    // capabilities is answered before the first, and the notification itself, sent at that answer,
    // comes in before the second.
    static bool answeredTwice(UserNotificationScheduler& scheduler)
    {
        for (int round = 0; round < 2; ++round)
            if (!QCoro::waitFor(scheduler.requestAuthorization()))
                return false;
        return true;
    }

    qint64 offsetMSecs = 0;
};

TEST_F(UserNotificationSchedulerTest, AuthorisedWhileTheServerAnswers)
{
    UserNotificationScheduler scheduler(QDBusConnection::sessionBus(), clock());
    EXPECT_FALSE(QCoro::waitFor(scheduler.requestAuthorization()));
    {
        FakeNotificationServer server;
        ASSERT_TRUE(server.isRegistered());
        EXPECT_TRUE(QCoro::waitFor(scheduler.requestAuthorization()));
    }
    EXPECT_FALSE(QCoro::waitFor(scheduler.requestAuthorization()));
}

TEST_F(UserNotificationSchedulerTest, PendingUntilShownOrCancelled)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());
    UserNotificationScheduler scheduler(QDBusConnection::sessionBus(), clock());

    const Instant start = now();
    QCoro::waitFor(scheduler.schedule(request(u"meeting-soon"_s, start.addMSecs(200), u"Q&A <b>review</b>"_s)));
    QCoro::waitFor(scheduler.schedule(request(u"meeting-later"_s, start.addSecs(600))));
    QCoro::waitFor(scheduler.schedule(request(u"other-later"_s, start.addSecs(600))));
    EXPECT_EQ(pending(scheduler), (QStringList{u"meeting-later"_s, u"meeting-soon"_s}));
    const QTimer* timer = scheduler.findChild<QTimer*>();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(pending(scheduler, u""_s), (QStringList{u"meeting-later"_s, u"meeting-soon"_s, u"other-later"_s}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.notifications().isEmpty(); }, 10'000));
    EXPECT_EQ(pending(scheduler), QStringList{u"meeting-later"_s});
    const FakeNotificationServer::Notification shown = server.notifications().constFirst();
    EXPECT_EQ(shown.applicationName, u"Vantory"_s);
    EXPECT_EQ(shown.replacesID, 0u);
    // The summary is plain text by the protocol and goes as it stands.
    EXPECT_EQ(shown.summary, u"Q&A <b>review</b>"_s);
    EXPECT_EQ(shown.body, u"Starts in 5 minutes"_s);
    EXPECT_TRUE(shown.actions.isEmpty());
    EXPECT_EQ(shown.timeout, -1);
    EXPECT_EQ(shown.hints.value(u"desktop-entry"_s), u"com.vantory.app"_s);
    // The theme's default sound for a new message.
    EXPECT_EQ(shown.hints.value(u"sound-name"_s), u"message-new-instant"_s);

    scheduler.cancel({u"meeting-later"_s, u"meeting-unknown"_s});
    EXPECT_EQ(pending(scheduler), QStringList{});
    EXPECT_TRUE(timer->isActive());
    EXPECT_LE(timer->remainingTime(), UserNotificationScheduler::maximumWaitMSecs);
    // Nothing pending: no timer runs.
    scheduler.cancel({u"other-later"_s});
    EXPECT_FALSE(timer->isActive());
    offsetMSecs += 3600'000;
    scheduler.recheck();
    ASSERT_TRUE(answeredTwice(scheduler));
    EXPECT_EQ(server.notifications().size(), 1);
}

TEST_F(UserNotificationSchedulerTest, ARequestForThePastIsNeverShown)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());
    UserNotificationScheduler scheduler(QDBusConnection::sessionBus(), clock());

    QCoro::waitFor(scheduler.schedule(request(u"meeting-past"_s, now().addSecs(-30))));
    // A fire date exactly now is no longer ahead either (the clock stands still for this one).
    const Instant frozen = now();
    UserNotificationScheduler frozenScheduler(QDBusConnection::sessionBus(), [frozen] { return frozen; });
    QCoro::waitFor(frozenScheduler.schedule(request(u"meeting-now"_s, frozen)));
    EXPECT_EQ(pending(scheduler), QStringList{});
    EXPECT_EQ(pending(frozenScheduler), QStringList{});
    scheduler.recheck();
    frozenScheduler.recheck();
    ASSERT_TRUE(answeredTwice(scheduler));
    ASSERT_TRUE(answeredTwice(frozenScheduler));
    EXPECT_TRUE(server.notifications().isEmpty());
}

TEST_F(UserNotificationSchedulerTest, AClockJumpShowsWhatFellDueOnce)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());
    test::ScopedLogCapture log;
    UserNotificationScheduler scheduler(QDBusConnection::sessionBus(), clock());

    const Instant start = now();
    QCoro::waitFor(scheduler.schedule(request(u"meeting-a"_s, start.addSecs(3600))));
    QCoro::waitFor(scheduler.schedule(request(u"meeting-b"_s, start.addSecs(3600 - 120))));
    QCoro::waitFor(scheduler.schedule(request(u"meeting-c"_s, start.addSecs(7200))));

    // Asleep for an hour and a half minute: a fell due 30 s ago, b two and a half minutes ago.
    offsetMSecs += 3'630'000;
    scheduler.recheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.notifications().isEmpty(); }, 10'000));
    EXPECT_EQ(pending(scheduler), QStringList{u"meeting-c"_s});

    // Another wake-up finds nothing new.
    scheduler.recheck();
    ASSERT_TRUE(answeredTwice(scheduler));
    ASSERT_EQ(server.notifications().size(), 1);
    EXPECT_EQ(server.notifications().constFirst().summary, u"Standup"_s);
    EXPECT_TRUE(log.messages().contains(u"dropped meeting notification id=meeting-b: due 150 s ago"_s))
        << log.messages().join(u'\n').toStdString();
}

TEST_F(UserNotificationSchedulerTest, ASleptThroughReminderIsShownAtWakeWhileItsMeetingIsAhead)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());
    test::ScopedLogCapture log;
    UserNotificationScheduler scheduler(QDBusConnection::sessionBus(), clock());

    // Three reminders ten minutes before their meetings, all due while the computer sleeps.
    const Instant start = now();
    const auto reminder = [&](const QString& id, qint64 meetingStartSecs, bool showLate) {
        MeetingNotificationRequest r =
            request(id, start.addSecs(meetingStartSecs - 600), u"Standup"_s, u"Starts in 10 minutes"_s);
        if (showLate)
            r.showLateUntil = start.addSecs(meetingStartSecs);
        return r;
    };
    QCoro::waitFor(scheduler.schedule(reminder(u"meeting-ahead"_s, 4200, true)));
    QCoro::waitFor(scheduler.schedule(reminder(u"meeting-started"_s, 3600, true)));
    QCoro::waitFor(scheduler.schedule(reminder(u"meeting-card"_s, 4200, false)));

    // Woken three minutes before the first meeting: the reminder pass lists what is pending.
    offsetMSecs += 4020'000;
    EXPECT_EQ(pending(scheduler), QStringList{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.notifications().isEmpty(); }, 10'000));
    scheduler.recheck();
    ASSERT_TRUE(answeredTwice(scheduler));
    ASSERT_EQ(server.notifications().size(), 1);
    EXPECT_EQ(server.notifications().constFirst().summary, u"Standup"_s);
    EXPECT_EQ(server.notifications().constFirst().body, u"Starts in 3 minutes"_s);
    EXPECT_TRUE(log.messages().contains(u"dropped meeting notification id=meeting-started: due 1020 s ago"_s))
        << log.messages().join(u'\n').toStdString();
    EXPECT_TRUE(log.messages().contains(u"dropped meeting notification id=meeting-card: due 420 s ago"_s))
        << log.messages().join(u'\n').toStdString();
}

TEST_F(UserNotificationSchedulerTest, BodyMarkupIsEscapedForServersThatReadIt)
{
    const struct {
        QStringList capabilities;
        const char16_t* body;
    } cases[] = {
        {{u"body"_s, u"body-markup"_s}, u"1 &lt; 2 &amp; &lt;i&gt;soon&lt;/i&gt;"},
        {{u"body"_s}, u"1 < 2 & <i>soon</i>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capabilities.join(u',').toStdString());
        FakeNotificationServer server(c.capabilities);
        ASSERT_TRUE(server.isRegistered());
        UserNotificationScheduler scheduler(QDBusConnection::sessionBus(), clock());
        const auto markup = request(u"meeting-m"_s, now().addMSecs(50), u"T"_s, u"1 < 2 & <i>soon</i>"_s);
        QCoro::waitFor(scheduler.schedule(markup));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.notifications().isEmpty(); }, 10'000));
        EXPECT_EQ(server.notifications().constFirst().body, QString::fromUtf16(c.body));
    }
}

TEST_F(UserNotificationSchedulerTest, AFailedNotificationIsLogged)
{
    test::ScopedLogCapture log;
    UserNotificationScheduler scheduler(QDBusConnection::sessionBus(), clock());
    QCoro::waitFor(scheduler.schedule(request(u"meeting-x"_s, now().addMSecs(50))));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !log.sink().lines().isEmpty() && log.sink().lines().constLast().level == LogLevel::error; },
        10'000));
    const test::RecordingLogSink::Line line = log.sink().lines().constLast();
    EXPECT_EQ(line.category, u"meeting-notifications"_s);
    EXPECT_TRUE(line.message.startsWith(u"failed to schedule meeting notification id=meeting-x: "_s))
        << line.message.toStdString();
    EXPECT_EQ(pending(scheduler), QStringList{});
}

// The application's own notice is shown at once, never kept pending; where no server takes it, the
// log says so without calling it an error (the notice only repeats what the application does).
TEST_F(UserNotificationSchedulerTest, ANoticeIsShownAtOnceOrLoggedAsMissed)
{
    UserNotificationScheduler scheduler(QDBusConnection::sessionBus(), clock());
    {
        FakeNotificationServer server;
        ASSERT_TRUE(server.isRegistered());
        scheduler.showNotice(u"Vantory has no place in the panel"_s, u"The meeting list <opens> in a window."_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.notifications().isEmpty(); }, 10'000));
        const FakeNotificationServer::Notification shown = server.notifications().constFirst();
        EXPECT_EQ(shown.applicationName, u"Vantory"_s);
        EXPECT_EQ(shown.summary, u"Vantory has no place in the panel"_s);
        EXPECT_EQ(shown.body, u"The meeting list <opens> in a window."_s);
        EXPECT_EQ(shown.hints.value(u"desktop-entry"_s), u"com.vantory.app"_s);
        EXPECT_EQ(pending(scheduler, u""_s), QStringList{});
        ASSERT_TRUE(answeredTwice(scheduler));
        EXPECT_EQ(server.notifications().size(), 1);
    }

    test::ScopedLogCapture log;
    scheduler.showNotice(u"Vantory has no place in the panel"_s, u"Body"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.sink().lines().isEmpty(); }, 10'000));
    const test::RecordingLogSink::Line line = log.sink().lines().constLast();
    EXPECT_EQ(line.level, LogLevel::notice);
    EXPECT_TRUE(line.message.startsWith(u"The notice \"Vantory has no place in the panel\" was not shown: "_s))
        << line.message.toStdString();
}

// A notice goes by its title once what it says is no longer true (CloseNotification on the number
// the server gave it), also when it is withdrawn before the server has answered; only that notice,
// and once. A title never shown closes nothing.
TEST_F(UserNotificationSchedulerTest, ANoticeIsWithdrawnByItsTitle)
{
    const QString title = u"Vantory has no icon in the panel"_s;
    const struct {
        const char* name;
        bool waitUntilShown;
    } cases[] = {{"on screen", true}, {"still being shown", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNotificationServer server;
        ASSERT_TRUE(server.isRegistered());
        UserNotificationScheduler scheduler(QDBusConnection::sessionBus(), clock());
        scheduler.withdrawNotice(u"Never shown"_s);
        scheduler.showNotice(u"Another notice"_s, u"Body"_s);
        scheduler.showNotice(title, u"Body"_s);
        if (c.waitUntilShown) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.notifications().size() == 2; }, 10'000));
            // One more answer of the server: those to the notices have reached the scheduler by then.
            ASSERT_TRUE(QCoro::waitFor(scheduler.requestAuthorization()));
        }
        scheduler.withdrawNotice(title);
        scheduler.withdrawNotice(title);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.closed().isEmpty(); }, 10'000));
        ASSERT_EQ(server.notifications().size(), 2);
        const uint closed = server.closed().constFirst();
        ASSERT_TRUE(closed >= 1 && closed <= 2) << closed;
        EXPECT_EQ(server.notifications()[int(closed) - 1].summary, title);

        // What this scheduler sends now reaches the server after any close it sent before.
        scheduler.showNotice(u"Last"_s, u"Body"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.notifications().size() == 3; }, 10'000));
        EXPECT_EQ(server.closed(), QList<uint>{closed});
    }
}

} // namespace
} // namespace vantory
