#include "PreferencesTestSupport.h"

#include "LauncherCore/Launching/MeetingAppAvailability.h"
#include "TestSupport/ReadOnlyFolder.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/Preferences/BookmarksEditor.h"
#include "Vantory/Preferences/DisclosureButton.h"
#include "Vantory/Preferences/JoiningPane.h"
#include "Vantory/Preferences/PreferencesErrorCaption.h"
#include "Vantory/Preferences/PreferencesFormSection.h"
#include "Vantory/Preferences/PreferencesView.h"
#include "Vantory/Preferences/ShortcutRecorder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using B = OpenBehavior;
using P = MeetingPlatform;

const QString zoomApp = u"us.zoom.xos"_s;

QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int row = 0; row < box->count(); ++row)
        texts.append(box->itemText(row));
    return texts;
}

class JoiningPaneTest : public ::testing::Test {
protected:
    // A controller whose installed-app look-up answers `installed_` (nothing: it cannot tell).
    std::unique_ptr<PreferencesController> makeController()
    {
        PreferencesController::Services services = world_.services();
        services.hooks.installedNativeBundleIDs = [this] { return installed_; };
        return std::make_unique<PreferencesController>(services, PreferencesSection::joining, false);
    }

    static void choose(QComboBox* box, const QString& text)
    {
        const int row = box->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        box->setCurrentIndex(row);
        Q_EMIT box->activated(row);
    }

    // A settings window whose installed-app look-up answers `installed_`, shown.
    std::unique_ptr<PreferencesView> openWindow(PreferencesSection section)
    {
        PreferencesController::Services services = world_.services();
        services.hooks.installedNativeBundleIDs = [this] { return installed_; };
        auto view = std::make_unique<PreferencesView>(services, section, false);
        view->resize(760, 560);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // Once a clean-up pass requested now has ended, every pass requested before it has too.
    void waitForTheCleanUp()
    {
        const std::optional<QFuture<void>> after = CalendarLinkCleanup::reconcileSaved(
            *world_.settingsStore, world_.secrets, *world_.feedStore, [](const QString&) {});
        ASSERT_TRUE(after) << "no clean-up could be requested";
        ASSERT_TRUE(test::waitFor([&] { return after->isFinished(); }));
    }

    test::PreferencesWorld world_;
    std::optional<QSet<QString>> installed_ = QSet<QString>{};
};

const QString makeThisChangeAgain = u"make this change again"_s;

TEST_F(JoiningPaneTest, WithNoAppsAndNoEntriesEveryPlatformIsUnderOtherPlatforms)
{
    auto controller = makeController();
    JoiningPane pane(*controller);
    pane.refreshInstalledApps();
    EXPECT_TRUE(pane.mainPlatforms().isEmpty());
    EXPECT_EQ(itemTexts(pane.browserPicker()),
              (QStringList{u"Default Browser"_s, u"Chrome"_s, u"Safari"_s, u"Firefox"_s, u"Microsoft Edge"_s,
                           u"Brave"_s, u"Vivaldi"_s, u"Opera"_s}));
    // Closed when the window opens; every platform has a picker, the last one "Other links".
    EXPECT_FALSE(pane.otherPlatformsToggle()->isChecked());
    EXPECT_TRUE(pane.otherPlatformsGroup()->isHidden());
    QComboBox* other = pane.platformPicker(P::unknown);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->accessibleName(), u"Other links"_s);
    // No app: "Same as Browser", a divider, the browsers in the pickers' own order.
    QComboBox* meet = pane.platformPicker(P::meet);
    EXPECT_EQ(itemTexts(meet),
              (QStringList{u"Same as Browser"_s, QString(), u"Default Browser"_s, u"Chrome"_s, u"Firefox"_s, u"Brave"_s,
                           u"Vivaldi"_s, u"Microsoft Edge"_s, u"Opera"_s, u"Safari"_s}));
    EXPECT_EQ(meet->currentText(), u"Same as Browser"_s);
    EXPECT_EQ(world_.settingsChangedCalls, 0);
}

TEST_F(JoiningPaneTest, PickersMoveBetweenTheListsAsTheirEntriesComeAndGo)
{
    installed_ = QSet<QString>{zoomApp};
    auto controller = makeController();
    JoiningPane pane(*controller);
    pane.refreshInstalledApps();
    // Zoom's app was found: its entry is written, and it leads the main list with its app chosen.
    EXPECT_EQ(controller->draft().meetingApps.behaviorByPlatformID.value(u"zoom"_s), B::nativeApp);
    EXPECT_EQ(pane.mainPlatforms(), QList<P>{P::zoom});
    QComboBox* zoom = pane.platformPicker(P::zoom);
    EXPECT_FALSE(itemTexts(zoom).contains(u"Same as Browser"_s));
    EXPECT_EQ(itemTexts(zoom).last(), u"Zoom app"_s);
    EXPECT_EQ(zoom->currentText(), u"Zoom app"_s);

    // A browser for Meet: an entry of the user's, and Meet joins the main list.
    choose(pane.platformPicker(P::meet), u"Firefox"_s);
    EXPECT_EQ(controller->draft().meetingApps.behaviorByPlatformID.value(u"meet"_s), B::firefox);
    EXPECT_TRUE(controller->draft().meetingApps.userConfiguredPlatformIDs.contains(u"meet"_s));
    EXPECT_EQ(pane.mainPlatforms(), (QList<P>{P::zoom, P::meet}));
    // An entry under "unknown" puts "Other links" last in the main list.
    choose(pane.platformPicker(P::unknown), u"Opera"_s);
    EXPECT_EQ(pane.mainPlatforms(), (QList<P>{P::zoom, P::meet, P::unknown}));

    // "Same as Browser" forgets the entry and the mark; Meet goes back under "Other platforms".
    choose(pane.platformPicker(P::meet), u"Same as Browser"_s);
    EXPECT_FALSE(controller->draft().meetingApps.behaviorByPlatformID.contains(u"meet"_s));
    EXPECT_FALSE(controller->draft().meetingApps.userConfiguredPlatformIDs.contains(u"meet"_s));
    EXPECT_EQ(pane.mainPlatforms(), (QList<P>{P::zoom, P::unknown}));

    // The browser picker changes the default alone.
    const QMap<QString, B> entries = controller->draft().meetingApps.behaviorByPlatformID;
    choose(pane.browserPicker(), u"Brave"_s);
    EXPECT_EQ(controller->draft().meetingApps.defaultBehavior, B::brave);
    EXPECT_EQ(controller->draft().meetingApps.behaviorByPlatformID, entries);
    EXPECT_EQ(SettingsStore(*world_.defaults).settings().meetingApps, controller->draft().meetingApps);
}

TEST_F(JoiningPaneTest, InstalledAppsAreReadAgainAndAFailedReadChangesNothing)
{
    VantorySettings stored;
    stored.meetingApps.setBehavior(B::nativeApp, u"zoom"_s);
    world_.openStore(stored);
    const QByteArray before = world_.settingsBytes();
    installed_ = QSet<QString>{zoomApp};
    auto controller = makeController();
    JoiningPane pane(*controller);

    // Already normalised: nothing is written.
    pane.refreshInstalledApps();
    EXPECT_EQ(world_.settingsChangedCalls, 0);
    EXPECT_EQ(world_.settingsBytes(), before);

    // The folders cannot be read: Zoom's app is not taken for removed.
    installed_ = std::nullopt;
    pane.refreshInstalledApps();
    EXPECT_EQ(controller->installedNativeBundleIDs(), QSet<QString>{zoomApp});
    EXPECT_EQ(controller->draft().meetingApps.behaviorByPlatformID.value(u"zoom"_s), B::nativeApp);
    EXPECT_EQ(world_.settingsChangedCalls, 0);

    // Removed for real: the choice goes and is saved.
    installed_ = QSet<QString>{};
    pane.refreshInstalledApps();
    EXPECT_FALSE(controller->draft().meetingApps.behaviorByPlatformID.contains(u"zoom"_s));
    EXPECT_EQ(world_.settingsChangedCalls, 1);
    EXPECT_FALSE(pane.mainPlatforms().contains(P::zoom));
}

TEST_F(JoiningPaneTest, AppsAreReadAgainWhenThePaneShowsAndWhenTheApplicationBecomesActive)
{
    auto controller = makeController();
    JoiningPane pane(*controller);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    EXPECT_TRUE(pane.mainPlatforms().isEmpty());

    // Zoom installed while the application was in the background.
    installed_ = QSet<QString>{zoomApp};
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(pane.mainPlatforms(), QList<P>{P::zoom});
    EXPECT_EQ(controller->draft().meetingApps.behaviorByPlatformID.value(u"zoom"_s), B::nativeApp);

    // Not while the pane is hidden.
    pane.hide();
    installed_ = QSet<QString>{};
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(controller->installedNativeBundleIDs(), QSet<QString>{zoomApp});
    pane.show();
    EXPECT_TRUE(controller->installedNativeBundleIDs().isEmpty());
    EXPECT_TRUE(pane.mainPlatforms().isEmpty());
}

TEST_F(JoiningPaneTest, StartsOffersTheCustomAddressOnceItIsUsable)
{
    auto controller = makeController();
    JoiningPane pane(*controller);
    const QStringList services{u"Most used"_s, u"Google Meet"_s, u"Zoom"_s, u"Microsoft Teams"_s};
    EXPECT_EQ(itemTexts(pane.startsPicker()), services);
    EXPECT_TRUE(pane.customURLCaption()->isHidden());

    QTest::keyClicks(pane.customURLField(), u"https://rooms.example/new"_s);
    EXPECT_EQ(controller->draft().meetingApps.customCreateMeetingURL, u"https://rooms.example/new"_s);
    EXPECT_EQ(itemTexts(pane.startsPicker()), services + QStringList{u"Custom URL"_s});
    choose(pane.startsPicker(), u"Custom URL"_s);
    EXPECT_EQ(controller->draft().meetingApps.shortcutCreateMeetingServiceID, u"custom"_s);

    // Cleared while chosen: the row stays and the caption explains.
    pane.customURLField()->selectAll();
    QTest::keyClick(pane.customURLField(), Qt::Key_Backspace);
    EXPECT_EQ(itemTexts(pane.startsPicker()).last(), u"Custom URL"_s);
    EXPECT_FALSE(pane.customURLCaption()->isHidden());

    // Another service chosen: the row goes; spaces alone show no caption.
    choose(pane.startsPicker(), u"Most used"_s);
    EXPECT_EQ(itemTexts(pane.startsPicker()), services);
    EXPECT_TRUE(pane.customURLCaption()->isHidden());
    QTest::keyClicks(pane.customURLField(), u"   "_s);
    EXPECT_TRUE(pane.customURLCaption()->isHidden());
    QTest::keyClicks(pane.customURLField(), u"rooms"_s);
    EXPECT_FALSE(pane.customURLCaption()->isHidden());
}

TEST_F(JoiningPaneTest, AutoJoinShortcutsAndTheOtherPlatformsGroup)
{
    VantorySettings stored;
    stored.shortcuts.joinNextMeeting = u"cmd+shift+j"_s;
    world_.openStore(stored);
    auto controller = makeController();
    JoiningPane pane(*controller);
    // Join next meeting and the clipboard's link under Join, then Start a new meeting.
    ASSERT_EQ(pane.shortcutRecorders().size(), 3);
    EXPECT_EQ(pane.shortcutRecorders()[0]->action(), HotkeyAction::joinNextMeeting);
    EXPECT_EQ(pane.shortcutRecorders()[1]->action(), HotkeyAction::openClipboardLink);
    EXPECT_EQ(pane.shortcutRecorders()[2]->action(), HotkeyAction::createMeeting);
    EXPECT_EQ(pane.shortcutRecorders()[0]->text(), u"cmd+shift+j"_s);
    Q_EMIT pane.shortcutRecorders()[2]->textEdited(u"cmd+shift+n"_s);
    EXPECT_EQ(controller->draft().shortcuts.createMeeting, u"cmd+shift+n"_s);
    Q_EMIT pane.shortcutRecorders()[0]->textEdited(QString());
    EXPECT_TRUE(controller->draft().shortcuts.joinNextMeeting.isEmpty());
    world_.settingsChangedCalls = 0;

    pane.autoJoinToggle()->click();
    EXPECT_TRUE(controller->draft().notifications.autoJoinAtStart);
    pane.otherPlatformsToggle()->click();
    EXPECT_TRUE(controller->isDisclosed(PreferencesDisclosure::otherPlatforms));
    EXPECT_FALSE(pane.otherPlatformsGroup()->isHidden());
    // An open group is no setting.
    EXPECT_EQ(world_.settingsChangedCalls, 1);
}

// The Join footer promises shortcuts in every app only while the session allows them: where it
// refuses them (a Wayland session), the rows above say so, and the footer follows the registrations.
TEST_F(JoiningPaneTest, TheJoinFooterPromisesShortcutsInEveryAppOnlyWhereTheSessionAllowsThem)
{
    auto controller = makeController();
    JoiningPane pane(*controller);
    const QString everyApp = u"Shortcuts work in every app. Auto-join opens the meeting link at its start time."_s;
    const QString autoJoinOnly = u"Auto-join opens the meeting link at its start time."_s;
    ASSERT_TRUE(pane.joinSection() && pane.joinSection()->footer());
    EXPECT_EQ(pane.joinSection()->footer()->text(), everyApp);

    const struct {
        const char* name;
        std::optional<HotkeyRegistrationFailure> refusal;
        QString footer;
        bool noShortcutSet = false;
    } cases[] = {
        {"session without global shortcuts", HotkeyRegistrationFailure::sessionWithoutGlobalShortcuts(), autoJoinOnly},
        {"registered", std::nullopt, everyApp},
        {"held by another app", HotkeyRegistrationFailure::unavailable(), everyApp},
        {"session without global shortcuts, no shortcut set", std::nullopt, autoJoinOnly, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HotkeyRegistrations registrations;
        registrations.sync(
            c.noShortcutSet ? ShortcutSettings{QString(), QString(), QString(), QString()}
                            : controller->draft().shortcuts,
            [&](HotkeyAction, const ShortcutComponents&) { return c.refusal; }, [](HotkeyAction) {});
        registrations.setSessionRefusesGlobalShortcuts(c.noShortcutSet);
        controller->hotkeyRegistrations().setRegistrations(registrations);
        EXPECT_EQ(pane.joinSection()->footer()->text(), c.footer);
        const bool refusedHere = c.refusal && c.refusal->isSessionWithoutGlobalShortcuts();
        EXPECT_EQ(pane.shortcutRecorders()[0]->problemText().value_or(QString()).contains(u"doesn't allow"_s),
                  refusedHere);
        if (refusedHere) {
            pane.resize(760, 1100);
            test::saveScreenshot(pane.grab().toImage(), u"Preferences-Joining-SessionWithoutGlobalShortcuts"_s);
        }
    }
}

TEST_F(JoiningPaneTest, ScreenshotOfThePaneWithOtherPlatformsOpen)
{
    VantorySettings stored;
    stored.meetingApps.setBehavior(B::chrome, u"meet"_s);
    stored.bookmarks.append({u"9C1E5C8A-3D5B-4F1E-9A4C-2B7D8E6F1A20"_s, u"Stand-up"_s, u"https://zoom.us/j/123"_s});
    world_.openStore(stored);
    PreferencesController::Services services = world_.services();
    services.hooks.installedNativeBundleIDs = [] { return QSet<QString>{zoomApp}; };
    PreferencesView view(services, PreferencesSection::joining, false);
    view.controller().setDisclosed(PreferencesDisclosure::otherPlatforms, true);
    view.resize(760, 1500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* pane = qobject_cast<JoiningPane*>(view.pane(PreferencesSection::joining));
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->mainPlatforms(), (QList<P>{P::zoom, P::meet}));
    test::saveScreenshot(view.grab().toImage(), u"Preferences-Joining"_s);
}

// A meeting app installed or removed while defaults stand in for settings that are not stored
// (the settings file moved away, to be put back later, or absent at launch): the Joining pane
// follows the apps as the application's own change when it is shown. The defaults still stand in,
// and neither the pane nor the window's closing deletes the address or the downloaded feed of a
// link the missing file names.
TEST_F(JoiningPaneTest, FollowingTheInstalledAppsOnAbsentSettingsDeletesNoLinkTrace)
{
    const CalendarLink team{Uuid::create(), u"Team"_s, std::nullopt};
    const CalendarLink partners{Uuid::create(), u"Partners"_s, std::nullopt};
    const QSet<Uuid> links{team.id, partners.id};
    VantorySettings users;
    users.calendars.addLink(team, u"#0A84FF"_s);
    users.calendars.addLink(partners, u"#FF9500"_s);
    const QString aside = world_.settingsPath + u".moved"_s;
    const struct {
        const char* name;
        bool movedWhileRunning;
        // Zoom's app was there at launch, and was followed then.
        bool zoomAtLaunch;
        QSet<QString> installed;
    } cases[] = {
        {"installed, the settings moved away while the application runs", true, false, {zoomApp}},
        {"installed, the settings absent at launch", false, false, {zoomApp}},
        {"removed, the settings absent at launch", false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_.openStore(users);
        ASSERT_TRUE(world_.addLinkTraces({team.id, partners.id}));
        QFile::remove(aside);
        ASSERT_TRUE(QFile::rename(world_.settingsPath, aside));
        if (!c.movedWhileRunning) {
            world_.openStore();
            ASSERT_TRUE(world_.settingsStore->standsInForAbsentRecord());
        }
        if (c.zoomAtLaunch) {
            ASSERT_EQ(world_.settingsStore->update(
                          [](VantorySettings& s) { s.meetingApps.setBehavior(B::nativeApp, u"zoom"_s); }),
                      std::nullopt);
        }
        installed_ = c.installed;
        {
            // Opened on another pane, as the user does, then Joining shown.
            auto view = openWindow(PreferencesSection::meetings);
            view->controller().setSelectedSection(PreferencesSection::joining);
            ASSERT_TRUE(view->pane(PreferencesSection::joining)->isVisible());
            EXPECT_EQ(world_.settingsStore->settings().meetingApps.behaviorByPlatformID.contains(u"zoom"_s),
                      c.installed.contains(zoomApp))
                << "the pane did not follow the apps";
            EXPECT_TRUE(world_.settingsStore->standsInForAbsentRecord());
            EXPECT_FALSE(view->errorCaption()->message().contains(makeThisChangeAgain))
                << view->errorCaption()->message().toStdString();
            view->close();
        }
        waitForTheCleanUp();
        EXPECT_EQ(world_.linksInKeyring(), links) << "a link's address was deleted";
        EXPECT_EQ(world_.linksInCache(), links) << "a link's downloaded feed was deleted";
        EXPECT_TRUE(world_.settingsStore->standsInForAbsentRecord());
        // Put back, the settings name both links again.
        ASSERT_TRUE(QFile::remove(world_.settingsPath) || !QFile::exists(world_.settingsPath));
        ASSERT_TRUE(QFile::rename(aside, world_.settingsPath));
        world_.openStore();
        EXPECT_EQ(world_.settingsStore->settings().calendars.calendarLinks, users.calendars.calendarLinks);
    }
}

// The pane's following of the installed apps, when the application becomes active, is the
// application's change: a record put in place or removed from outside meanwhile takes it (the
// store's own take-up says what happened), and settings that cannot be written leave it undone
// till the next look. Neither asks the user to make a change they never made.
TEST_F(JoiningPaneTest, TheApplicationsOwnChangeAsksNothingOfTheUser)
{
    VantorySettings users;
    users.general.daysBack = 2;
    VantorySettings restored = users;
    restored.general.daysAhead = 14;
    const auto followingZoom = [](VantorySettings record) {
        record.meetingApps = MeetingAppAvailability::normalizedSettings(record.meetingApps, {zoomApp});
        return std::optional(record);
    };
    std::optional<test::ReadOnlyFolder> readOnly;
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        // What the store holds after; nothing: the settings as they were.
        std::function<std::optional<VantorySettings>()> expected;
    } cases[] = {
        {"a record put in place from outside", [&] { test::putInPlace(world_.settingsPath, restored); },
         [&] { return followingZoom(restored); }},
        {"the settings removed from outside", [&] { ASSERT_TRUE(QFile::remove(world_.settingsPath)); },
         [&] { return followingZoom(VantorySettings::defaults()); }},
        {"the settings cannot be written", [&] { readOnly.emplace(world_.settingsFolder); },
         [] { return std::optional<VantorySettings>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_.openStore(users);
        installed_ = QSet<QString>{};
        auto view = openWindow(PreferencesSection::joining);
        ASSERT_TRUE(view->errorCaption()->isHidden()) << view->errorCaption()->message().toStdString();

        c.meanwhile();
        // The last case.
        if (readOnly && !readOnly->failure().isEmpty())
            GTEST_SKIP() << "the settings folder cannot be made read-only: " << readOnly->failure().toStdString();
        // Zoom installed while the application was in the background.
        installed_ = QSet<QString>{zoomApp};
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);

        EXPECT_NE(view->controller().sync().status().kind(), SettingsDraftSync::Status::Kind::saveFailed)
            << view->controller().sync().status().message().toStdString();
        EXPECT_FALSE(view->errorCaption()->message().contains(makeThisChangeAgain))
            << view->errorCaption()->message().toStdString();
        const std::optional<VantorySettings> expected = c.expected();
        EXPECT_EQ(world_.settingsStore->settings(), expected.value_or(users));
        EXPECT_EQ(view->controller().draft(), world_.settingsStore->settings());
        if (!expected) {
            EXPECT_TRUE(view->errorCaption()->isHidden()) << view->errorCaption()->message().toStdString();
        }
        view.reset();
        readOnly.reset();
    }
}

} // namespace
} // namespace vantory
