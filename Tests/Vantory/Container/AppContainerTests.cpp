#include "Vantory/Container/AppContainer.h"

#include "LauncherCore/CalendarLinks/Feeds/AwaitTask.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedTestServer.h"
#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"

#include "TestSupport/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>

using namespace vantory;

namespace {

CalendarLink link(const char* uuid, const char* name)
{
    return CalendarLink{*Uuid::parse(QString::fromLatin1(uuid)), QString::fromUtf8(name), std::nullopt};
}

const CalendarLink team = link("6F9619FF-8B86-D011-B42D-00C04FC964FF", "Team");
const CalendarLink holidays = link("0E984725-C51C-4BF4-9960-E1C80E27ABA0", "Holidays");

// The system calendar store's part: stopping it turns the event loop, as the store's registry does
// inside g_object_unref when the stop releases it.
class LoopTurningCalendarService final : public CalendarProviding {
public:
    std::function<void()> whileStopping;

    void stop() override
    {
        if (whileStopping)
            whileStopping();
    }
    QCoro::Task<CalendarAccess> requestAccessIfNeeded() override { co_return CalendarAccess::granted; }
    QList<CalendarDescriptor> availableCalendars() override { return {}; }
    QList<CalendarSourceDescriptor> calendarsBySource() override { return {}; }
    QCoro::Task<CalendarFetchResult> fetchMeetings(qint64, qint64, bool, bool, bool, QSet<QString>) override
    {
        co_return CalendarFetchResult{};
    }
};

class AppContainerTest : public ::testing::Test {
protected:
    QString filePath() const { return home_.configHome() + QStringLiteral("/Vantory/defaults.json"); }

    std::unique_ptr<AppContainer> makeContainer()
    {
        AppContainer::Parts parts;
        parts.defaults = std::make_unique<KeyValueStore>(filePath());
        parts.settingsStore = std::make_unique<SettingsStore>(*parts.defaults);
        return std::make_unique<AppContainer>(std::move(parts));
    }

    test::TemporaryHome home_;
};

} // namespace

TEST_F(AppContainerTest, EnabledLinkListFollowsTheSettingsAtOnce)
{
    auto container = makeContainer();
    SettingsStore& store = container->settingsStore();
    EXPECT_TRUE(container->calendarLinks()->links().isEmpty());

    ASSERT_FALSE(store.update([](VantorySettings& s) {
        s.calendars.addLink(team, QStringLiteral("#112233"));
        s.calendars.addLink(holidays, QStringLiteral("#445566"));
    }));
    EXPECT_EQ(container->calendarLinks()->links(), (QList<CalendarLink>{team, holidays}));

    // Disabling a link takes it out of what the provider reads, without waiting for a refresh.
    ASSERT_FALSE(store.update([](VantorySettings& s) { s.calendars.setCalendarLink(team.calendarID(), false); }));
    EXPECT_EQ(container->calendarLinks()->links(), QList<CalendarLink>{holidays});
    EXPECT_EQ(AppContainer::enabledCalendarLinks(store.settings()), QList<CalendarLink>{holidays});

    // A save that leaves the enabled links as they were does not write the list again.
    const QList<CalendarLink> before = container->calendarLinks()->links();
    ASSERT_FALSE(store.update([](VantorySettings& s) { s.general.daysAhead = 3; }));
    EXPECT_TRUE(container->calendarLinks()->links().isSharedWith(before));
}

TEST_F(AppContainerTest, MeetingAppsAreNormalisedAgainstTheInstalledAppsBeforeAnythingElse)
{
    {
        KeyValueStore defaults(filePath());
        SettingsStore earlier(defaults);
        ASSERT_FALSE(earlier.update(
            [](VantorySettings& s) { s.meetingApps.setBehavior(OpenBehavior::nativeApp, QStringLiteral("webex")); }));
    }
    auto container = makeContainer();
    SettingsStore& store = container->settingsStore();
    // Webex's app was uninstalled since the last launch: the choice goes and the change is saved.
    AppContainer::refreshMeetingAppAvailability(store, [](const QString&) { return false; });
    EXPECT_FALSE(store.settings().meetingApps.behaviorByPlatformID.contains(QStringLiteral("webex")));
    EXPECT_EQ(SettingsStore(container->defaults()).settings().meetingApps, store.settings().meetingApps);

    // Nothing to change: nothing is saved.
    int saves = 0;
    QObject::connect(&store, &SettingsStore::settingsChanged, [&] { ++saves; });
    AppContainer::refreshMeetingAppAvailability(store, [](const QString&) { return false; });
    EXPECT_EQ(saves, 0);
    // Zoom's app appears: it opens there from now on.
    AppContainer::refreshMeetingAppAvailability(store,
                                                [](const QString& id) { return id == QStringLiteral("us.zoom.xos"); });
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(store.settings().meetingApps.behavior(QStringLiteral("zoom")), OpenBehavior::nativeApp);

    // The application folders cannot be read: Zoom's app may well still be there, so its choice stays.
    AppContainer::refreshMeetingAppAvailability(store, [](const QString&) { return std::optional<bool>(); });
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(store.settings().meetingApps.behavior(QStringLiteral("zoom")), OpenBehavior::nativeApp);
}

TEST_F(AppContainerTest, FeedCacheLivesInTheUsersCacheFolder)
{
    EXPECT_EQ(AppContainer::calendarLinkCacheDirectory(),
              home_.cacheHome() + QStringLiteral("/Vantory/CalendarLinks/com.vantory.app"));
}

TEST_F(AppContainerTest, AccessHintDismissalLastsForTheProcessOnly)
{
    auto container = makeContainer();
    EXPECT_FALSE(container->isCalendarAccessHintDismissed());
    QSignalSpy changes(container.get(), &AppContainer::calendarAccessHintDismissedChanged);
    container->setCalendarAccessHintDismissed(true);
    container->setCalendarAccessHintDismissed(true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(makeContainer()->isCalendarAccessHintDismissed());
}

// Settings open, a box ticked, the settings file then replaced from outside, and the application
// quits: a clean-up pass still waits for its turn of the event loop when the container is torn down,
// and the calendar store turns the loop as it stops, while the feed store still serves the pass. The
// pass ends without another step: the replaced record is not taken up (its announcement would reach
// the enabled-link list as the parts go), nothing is deleted, and the tear-down ends.
TEST_F(AppContainerTest, TearingDownRunsNoWaitingCleanupPassOnARecordReplacedOutside)
{
    const Uuid orphan = *Uuid::parse(QStringLiteral("3C0A5E4D-8F7B-4C21-9D3E-2A1B0C9D8E7F"));
    {
        KeyValueStore defaults(filePath());
        SettingsStore earlier(defaults);
        VantorySettings record = earlier.settings();
        record.calendars.addLink(team, QStringLiteral("#112233"));
        ASSERT_EQ(earlier.save(record), std::nullopt);
    }
    AppContainer::Parts parts;
    parts.defaults = std::make_unique<KeyValueStore>(filePath());
    parts.settingsStore = std::make_unique<SettingsStore>(*parts.defaults);
    auto service = std::make_shared<LoopTurningCalendarService>();
    parts.calendarService = service;
    const auto links = std::make_shared<CalendarLinkList>();
    parts.calendarLinks = links;
    const auto secrets = std::make_shared<InMemoryCalendarLinkSecretStore>();
    for (const Uuid& id : {team.id, orphan})
        ASSERT_EQ(secrets->setURL(*Url::parse(QStringLiteral("https://example.com/") + id.text()), id), std::nullopt);
    parts.calendarLinkSecrets = secrets;
    FeedStoreOptions options;
    options.cacheDirectory = home_.cacheHome() + QStringLiteral("/feeds");
    options.secrets = secrets;
    options.log = [](const QString&) {};
    parts.calendarLinkStore = std::make_shared<CalendarLinkFeedStore>(options);
    auto container = std::make_unique<AppContainer>(std::move(parts));
    ASSERT_EQ(links->links(), QList<CalendarLink>{team});

    QStringList logged;
    const std::optional<QFuture<void>> pass =
        CalendarLinkCleanup::reconcileSaved(container->settingsStore(), secrets, *container->calendarLinkStore(),
                                            [&](const QString& message) { logged.append(message); });
    ASSERT_TRUE(pass);
    {
        KeyValueStore outside(filePath());
        SettingsStore replacing(outside);
        VantorySettings record = replacing.settings();
        record.calendars.addLink(holidays, QStringLiteral("#445566"));
        ASSERT_EQ(replacing.save(record), std::nullopt);
    }
    QObject listening;
    int announced = 0;
    QObject::connect(&container->settingsStore(), &SettingsStore::settingsChanged, &listening, [&] { ++announced; });
    bool passEnded = false;
    service->whileStopping = [&] {
        QDeadlineTimer deadline(10'000);
        while (!pass->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        passEnded = pass->isFinished();
    };
    service.reset();
    container.reset();

    EXPECT_TRUE(passEnded) << "the pass still waited when the calendar store was stopped";
    EXPECT_EQ(announced, 0) << "the record replaced outside was taken up during the tear-down";
    EXPECT_EQ(links->links(), QList<CalendarLink>{team});
    EXPECT_EQ(secrets->allIDs().ids, (QSet<Uuid>{team.id, orphan}));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

// A refresh under way when the application quits is never resumed, and it holds the feed store it
// called: the container stops the store all the same, so no download and no thread of it outlive
// the application. A call made on it afterwards answers at once, downloading nothing.
TEST_F(AppContainerTest, TheFeedStoreStopsWithTheContainerWhateverStillHoldsIt)
{
    test::FeedTestServer server;
    server.setRoute(QStringLiteral("/team.ics"),
                    test::FeedTestServer::Route(200, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n"));
    const Url address = *Url::parse(server.url(QStringLiteral("/team.ics")));
    AppContainer::Parts parts;
    parts.defaults = std::make_unique<KeyValueStore>(filePath());
    parts.settingsStore = std::make_unique<SettingsStore>(*parts.defaults);
    FeedStoreOptions options;
    options.cacheDirectory = home_.cacheHome() + QStringLiteral("/feeds");
    options.log = [](const QString&) {};
    const auto held = std::make_shared<CalendarLinkFeedStore>(options);
    parts.calendarLinkStore = held;
    auto container = std::make_unique<AppContainer>(std::move(parts));
    ASSERT_TRUE(test::await(held->check(address))) << "the feed store downloads while the container lives";
    server.clearRequests();

    container.reset();
    const CalendarLinkResult<CalendarLinkPreview> after = test::await(held->check(address));
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error()->kind(), CalendarLinkFetchError::Kind::cancelled);
    EXPECT_TRUE(server.requests(QStringLiteral("/team.ics")).isEmpty());
}
