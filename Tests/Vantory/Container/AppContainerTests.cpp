#include "Vantory/Container/AppContainer.h"

#include "TestSupport/TemporaryHome.h"

#include <gtest/gtest.h>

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
