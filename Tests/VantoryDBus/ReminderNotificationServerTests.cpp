/*
 * Runs the reminder pass against the real scheduler on the session bus, once with a fake
 * notification server and once without. Each test fills meetings_, which the pass reads through a
 * callback, runs a scheduling pass by hand, and then compares what the server has received with
 * what the scheduler still holds as pending. The fixture supplies the settings, the reminder book
 * and the deduper that the pass works on.
 */
#include "Platform/DBus/UserNotificationScheduler.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/MenuBar/ReminderPass.h"

#include "Platform/DBus/FakeNotificationServer.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QTemporaryDir>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::FakeNotificationServer;

// The reminder pass in its system-notification mode, through the desktop's notification server
// (a fake one that owns the name on the private bus).
class ReminderNotificationServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VANTORY_PRIVATE_SESSION_BUS"))
            GTEST_SKIP() << "runs only inside the private session bus that CTest starts for it";
        // An update that yields no error returns nullopt. The five minutes set here are the lead
        // time on which the start times in the tests are built.
        ASSERT_EQ(store_.update([](VantorySettings& s) {
            s.notifications.enabled = true;
            s.notifications.useInAppNotifications = false;
            s.notifications.leadTimeMinutes = 5;
            s.notifications.redactTitles = true;
        }),
                  std::nullopt);
    }

    // The order of these members matters: the key-value store needs the directory's path and the
    // settings store needs the key-value store, and they are destroyed in reverse.
    QTemporaryDir dir_;
    KeyValueStore defaults_{dir_.path() + u"/defaults.json"_s};
    SettingsStore store_{defaults_};
    QList<Meeting> meetings_;
    MeetingReminderBook book_;
    NotificationDeduper deduper_{86'400, 512};
};

TEST_F(ReminderNotificationServerTest, SystemModeShowsTheReminderAtItsLeadTime)
{
    // Declared before the scheduler, so the name is owned before anything is scheduled and the
    // server outlives the scheduler.
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());
    UserNotificationScheduler scheduler(QDBusConnection::sessionBus());
    // A zone where it is about noon now, so both reminders fall on today whenever the test runs.
    const Instant now = Instant::now();
    const qint64 secondsOfDay = (now.msecsSinceEpoch() / 1000) % 86'400;
    // The offset that moves the present UTC time to 12:00. At 09:00 UTC secondsOfDay is 32400, so
    // the offset is 43200 - 32400 = 10800, or UTC+3. It stays within twelve hours either way.
    const QTimeZone noon(int(12 * 3600 - secondsOfDay));
    ReminderPass reminders({.settingsStore = store_,
                            .meetings = [this] { return meetings_; },
                            .calendarCoverage = &CalendarReadCoverage::everything,
                            .notificationScheduler = scheduler,
                            .reminders = book_,
                            .deduper = deduper_,
                            .persist = {},
                            .cardPresenter = {},
                            .systemTimeZone = [noon] { return noon; }});
    // Due in a moment, and one later that stays pending.
    const Meeting soon({.id = u"soon"_s,
                        .title = u"Board <b>review</b>"_s,
                        .startDate = now.addMSecs(300'400),
                        .endDate = now.addSecs(2100)});
    // With a lead of 300 s, the first meeting's reminder is due 0.4 s after now, while this one's
    // is due after 120 s, far beyond the 10 s wait below.
    const Meeting later(
        {.id = u"later"_s, .title = u"Retro"_s, .startDate = now.addSecs(420), .endDate = now.addSecs(2400)});
    meetings_ = {soon, later};
    QCoro::waitFor(reminders.scheduleNotificationsIfNeeded(now));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.notifications().isEmpty(); }, 10'000));
    const FakeNotificationServer::Notification shown = server.notifications().constFirst();
    // Titles are redacted in the settings: the meeting's own title never reaches the server.
    EXPECT_EQ(shown.summary, u"Upcoming meeting"_s);
    EXPECT_EQ(shown.body, u"Starts in 5 minutes"_s);
    const QStringList pending = QCoro::waitFor(scheduler.pendingRequestIDs(u"meeting-"_s));
    ASSERT_EQ(pending.size(), 1);
    // The id carries the meeting's id and then the lead time in minutes, so this also shows that
    // the request left over is not the one for the first meeting.
    EXPECT_TRUE(pending.constFirst().startsWith(u"meeting-later-5-"_s));

    // Reminders turned off: what is pending is withdrawn and never shown.
    ASSERT_EQ(store_.update([](VantorySettings& s) { s.notifications.enabled = false; }), std::nullopt);
    QCoro::waitFor(reminders.scheduleNotificationsIfNeeded(Instant::now()));
    EXPECT_TRUE(QCoro::waitFor(scheduler.pendingRequestIDs(u""_s)).isEmpty());
    // The one counted here is the reminder shown earlier; the withdrawn one has added nothing.
    EXPECT_EQ(server.notifications().size(), 1);
}

// No fake server is created here. The reminder would be due 400 - 300 = 100 s from now, so an
// empty pending list cannot come from its having been shown already.
TEST_F(ReminderNotificationServerTest, WithoutAServerNothingStaysPending)
{
    UserNotificationScheduler scheduler(QDBusConnection::sessionBus());
    ReminderPass reminders({.settingsStore = store_,
                            .meetings = [this] { return meetings_; },
                            .calendarCoverage = &CalendarReadCoverage::everything,
                            .notificationScheduler = scheduler,
                            .reminders = book_,
                            .deduper = deduper_,
                            .persist = {},
                            .cardPresenter = {},
                            .systemTimeZone = {}});
    const Instant now = Instant::now();
    meetings_ = {
        Meeting({.id = u"soon"_s, .title = u"Retro"_s, .startDate = now.addSecs(400), .endDate = now.addSecs(2400)})};
    QCoro::waitFor(reminders.scheduleNotificationsIfNeeded(now));
    EXPECT_TRUE(QCoro::waitFor(scheduler.pendingRequestIDs(u""_s)).isEmpty());
}

} // namespace
} // namespace vantory
