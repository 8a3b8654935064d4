/*
 * Checks the settings records as plain values: their defaults, their equality, and the small
 * lookups that turn stored fields into something usable, such as a time zone, a notification mode
 * or a browser choice for one platform. The time zone and platform lookups share a pattern, in
 * which a specific stored value is tried first and a general one is used when it is missing or
 * unusable. The last test follows settings into LauncherSettings, which is built from a
 * VantorySettings and holds the resolved time zone.
 */
#include "SettingsCore/Record/VantorySettings.h"
#include "SettingsCore/Record/LauncherSettings.h"

#include <gtest/gtest.h>

using namespace vantory;

namespace {

// Dereferences the parse result unchecked, so the text must be a valid UUID.
Uuid uuid(const char16_t* text)
{
    return *Uuid::parse(text);
}

} // namespace

TEST(VantorySettingsTests, DefaultsMatchTheDocumentedValues)
{
    // The values go by position, so they must follow the member order of each record; two
    // neighbouring bools swapped here would still compile.
    VantorySettings expected;
    expected.general = GeneralSettings{false,
                                       false,
                                       true,
                                       RowDensity::compact,
                                       MeetingListOrder::upcomingFirst,
                                       7,
                                       1,
                                       TimeZoneMode::automatic,
                                       QString::fromUtf8(QTimeZone::systemTimeZoneId())};
    expected.calendars = CalendarSettings{{}, true, false, false, false, true, {}, {}, true, {}, {}};
    expected.meetingApps =
        MeetingAppSettings{OpenBehavior::defaultBrowser, {}, {}, QStringLiteral("automatic"), QString()};
    expected.shortcuts =
        ShortcutSettings{QStringLiteral("cmd+shift+o"), QStringLiteral("cmd+shift+j"), QString(), QString()};
    expected.notifications = NotificationSettings{true, 5, false, true, 2, 5, 3, false, 0, false};
    expected.menuBar = MenuBarSettings{MenuBarTitleStyle::eventTitle, 24,   MenuBarTimeStyle::countdown, true,
                                       MenuBarIconStyle::color,       false};
    EXPECT_EQ(VantorySettings::defaults(), expected);
    EXPECT_EQ(NotificationSettings::stackAfterChoices, (QList<qint64>{0, 10, 20, 30, 60}));
}

TEST(VantorySettingsTests, SetsCompareAsSetsListsInOrder)
{
    VantorySettings a = VantorySettings::defaults();
    VantorySettings b = a;
    a.dismissedMeetingIDs = {QStringLiteral("x"), QStringLiteral("y")};
    b.dismissedMeetingIDs = {QStringLiteral("y"), QStringLiteral("x")};
    a.calendars.selectedCalendarIDs = {QStringLiteral("A"), QStringLiteral("B")};
    b.calendars.selectedCalendarIDs = {QStringLiteral("B"), QStringLiteral("A")};
    EXPECT_EQ(a, b);

    const CalendarLink one{uuid(u"11111111-1111-1111-1111-111111111111"), QStringLiteral("One"), std::nullopt};
    const CalendarLink two{uuid(u"22222222-2222-2222-2222-222222222222"), QStringLiteral("Two"), std::nullopt};
    a.calendars.calendarLinks = {one, two};
    b.calendars.calendarLinks = {two, one};
    EXPECT_NE(a, b);
}

TEST(VantorySettingsTests, ResolvedTimeZone)
{
    const QTimeZone system = currentSystemTimeZone();
    // The other zone must differ from the machine's, or a fallback could not be told from a manual
    // choice. On a machine set to Pacific/Auckland it becomes Europe/Berlin.
    const QByteArray other = system.id() == "Pacific/Auckland" ? "Europe/Berlin" : "Pacific/Auckland";
    struct Case {
        TimeZoneMode mode;
        QString identifier;
        QByteArray expected; // empty: the system zone
    };
    // America/Argentina/Buenos_Aires has two slashes and must be accepted, so slashes alone cannot
    // be what rules out the path cases. In automatic mode the identifier is ignored even when it
    // names a real zone.
    const Case cases[] = {
        {TimeZoneMode::manual, QStringLiteral("Mars/Olympus_Mons"), {}},
        {TimeZoneMode::manual, QString(), {}},
        {TimeZoneMode::automatic, QString::fromLatin1(other), {}},
        {TimeZoneMode::manual, QString::fromLatin1(other), other},
        {TimeZoneMode::manual, QStringLiteral("America/Argentina/Buenos_Aires"), "America/Argentina/Buenos_Aires"},
        // Only names in the zone database: no rule strings, offsets or paths, which Qt would take.
        {TimeZoneMode::manual, QStringLiteral("EST5EDT,M3.2.0,M11.1.0"), {}},
        {TimeZoneMode::manual, QStringLiteral("UTC+05:00"), {}},
        {TimeZoneMode::manual, QStringLiteral("../../../usr/share/zoneinfo/") + QString::fromLatin1(other), {}},
        {TimeZoneMode::manual, QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(other), {}},
        {TimeZoneMode::manual, QStringLiteral("localtime"), {}},
    };
    for (const Case& c : cases) {
        GeneralSettings general;
        general.timeZoneMode = c.mode;
        general.manualTimeZoneIdentifier = c.identifier;
        EXPECT_EQ(general.resolvedTimeZone().id(), c.expected.isEmpty() ? system.id() : c.expected)
            << c.identifier.toStdString();
    }
}

TEST(VantorySettingsTests, NotificationModeKeepsTheKindWhenTurnedOff)
{
    EXPECT_EQ(notificationMode(false, true), NotificationMode::off);
    EXPECT_EQ(notificationMode(true, true), NotificationMode::inApp);
    EXPECT_EQ(notificationMode(true, false), NotificationMode::system);

    NotificationSettings settings;
    // Off clears enabled and leaves useInAppNotifications alone, which starts as true, so the kind
    // of notification survives.
    settings.setMode(NotificationMode::off);
    EXPECT_FALSE(settings.enabled);
    EXPECT_TRUE(settings.useInAppNotifications);
    settings.setMode(NotificationMode::system);
    settings.setMode(NotificationMode::inApp);
    EXPECT_TRUE(settings.enabled);
    EXPECT_TRUE(settings.useInAppNotifications);
    // System clears the in-app flag and off leaves it cleared. Setting enabled directly then
    // brings back system, not the in-app default.
    settings.setMode(NotificationMode::system);
    settings.setMode(NotificationMode::off);
    settings.enabled = true;
    EXPECT_EQ(settings.mode(), NotificationMode::system);
}

TEST(VantorySettingsTests, PerPlatformBehaviour)
{
    MeetingAppSettings apps;
    apps.defaultBehavior = OpenBehavior::firefox;
    EXPECT_EQ(apps.behavior(QStringLiteral("zoom")), OpenBehavior::firefox);
    apps.setBehavior(OpenBehavior::safari, QStringLiteral("zoom"));
    EXPECT_EQ(apps.behavior(QStringLiteral("zoom")), OpenBehavior::safari);
    // Platform identifiers are matched by case, so Zoom has no entry of its own and gets the
    // default.
    EXPECT_EQ(apps.behavior(QStringLiteral("Zoom")), OpenBehavior::firefox);
    EXPECT_TRUE(apps.userConfiguredPlatformIDs.contains(QStringLiteral("zoom")));
    // Clearing drops both the stored behaviour and the entry in userConfiguredPlatformIDs; with no
    // behaviour stored, the platform follows defaultBehavior again.
    apps.clearBehavior(QStringLiteral("zoom"));
    EXPECT_FALSE(apps.behaviorByPlatformID.contains(QStringLiteral("zoom")));
    EXPECT_FALSE(apps.userConfiguredPlatformIDs.contains(QStringLiteral("zoom")));
}

TEST(VantorySettingsTests, EnumerationTexts)
{
    // Compact is the display name of minimal, not a raw value. Stored text and shown text must be
    // kept apart, since compact itself is shown as Comfortable.
    EXPECT_FALSE(fromRawValue<RowDensity>(u"Compact"));
    EXPECT_EQ(fromRawValue<RowDensity>(u"minimal"), RowDensity::minimal);
    EXPECT_EQ(displayName(RowDensity::minimal), QStringLiteral("Compact"));
    EXPECT_EQ(displayName(RowDensity::compact), QStringLiteral("Comfortable"));
    EXPECT_EQ(displayName(MenuBarTitleStyle::generic), QString::fromUtf8("\u201CMeeting\u201D"));
    EXPECT_EQ(displayName(TimeZoneMode::manual), QString::fromUtf8("Choose\u2026"));
    EXPECT_EQ(fromRawValue<MenuBarTimeStyle>(u"startTime"), MenuBarTimeStyle::startTime);
    EXPECT_EQ(allCases<MenuBarTitleStyle>().size(), 3u);
}

TEST(VantorySettingsTests, CalendarLinkIdentity)
{
    // The UUID is given in lower case and comes out in upper case. The length of 40 is 4 for the
    // prefix plus 36 for the UUID.
    const CalendarLink link{uuid(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), QStringLiteral("Work"), std::nullopt};
    EXPECT_EQ(link.calendarID(), QStringLiteral("ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(link.calendarID().size(), 40);

    CalendarLink emptyOwner = link;
    // A null string inside the optional still counts as an owner value, so it differs from
    // std::nullopt both in equality and in this pair's hashes.
    emptyOwner.ownerEmail = QString();
    EXPECT_NE(link, emptyOwner);
    EXPECT_NE(qHash(link), qHash(emptyOwner));
}

TEST(VantorySettingsTests, LauncherSettingsView)
{
    const LauncherSettings view(VantorySettings::defaults());
    EXPECT_TRUE(view.includeMaybeEvents);
    EXPECT_TRUE(view.allowedCalendarIDs.isEmpty());
    ASSERT_TRUE(view.timeZone.has_value());
    EXPECT_EQ(view.timeZone->id(), currentSystemTimeZone().id());
    // The launcher's own defaults leave the zone unset; it is filled in when the view is built
    // from settings.
    EXPECT_FALSE(LauncherSettings::defaults().timeZone.has_value());
    EXPECT_EQ(LauncherSettings::defaults().daysAhead, 7);

    VantorySettings changed = VantorySettings::defaults();
    changed.general.daysAhead = 30;
    changed.calendars.includeTentativeEvents = false;
    changed.calendars.disabledCalendarLinkIDs = {QStringLiteral("ics:X")};
    const LauncherSettings changedView(changed);
    EXPECT_EQ(changedView.daysAhead, 30);
    EXPECT_FALSE(changedView.includeMaybeEvents);
    EXPECT_EQ(changedView.disabledCalendarLinkIDs, QSet<QString>{QStringLiteral("ics:X")});
}
