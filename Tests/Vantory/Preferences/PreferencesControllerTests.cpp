#include "PreferencesTestSupport.h"

#include "SettingsCore/Preferences/LaunchAtLoginStatus.h"
#include "SettingsCore/Storage/SettingsJson.h"
#include "TestSupport/ReadOnlyFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <unistd.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::PreferencesWorld;
using Kind = SettingsDraftSync::Status::Kind;

CalendarLink makeLink(const QString& name)
{
    return CalendarLink{Uuid::create(), name, std::nullopt};
}

// The system's login item, which every change reaches.
struct FakeLoginItem {
    LaunchAtLoginStatus system = LaunchAtLoginStatus::enabled;
    QList<LaunchAtLoginAction> actions;

    PreferencesController::SystemHooks hooks()
    {
        PreferencesController::SystemHooks hooks;
        hooks.readLaunchAtLoginStatus = [this] { return system; };
        hooks.performLaunchAtLogin = [this](LaunchAtLoginAction action) {
            actions.append(action);
            system = action == LaunchAtLoginAction::registerItem ? LaunchAtLoginStatus::enabled
                                                                 : LaunchAtLoginStatus::disabled;
            return std::variant<LaunchAtLoginStatus, QString>(system);
        };
        return hooks;
    }
};

class PreferencesControllerTest : public ::testing::Test {
protected:
    void TearDown() override { unblockSaves(); }

    std::unique_ptr<PreferencesController> makeController(PreferencesController::Services services)
    {
        return std::make_unique<PreferencesController>(std::move(services), PreferencesSection::meetings, false);
    }
    std::unique_ptr<PreferencesController> makeController() { return makeController(world_.services()); }
    // A window opened on the current store, whose login item is `item`.
    std::unique_ptr<PreferencesController> openWindow(FakeLoginItem& item)
    {
        PreferencesController::Services services = world_.services();
        services.hooks = item.hooks();
        auto controller = makeController(services);
        controller->windowAppeared();
        return controller;
    }

    // Later writes of the settings fail: the folder becomes read-only, or, for root, whom folder
    // modes do not stop, a file takes the folder's place.
    void blockSaves()
    {
        QDir().mkpath(world_.settingsFolder);
        if (geteuid() != 0) {
            ASSERT_TRUE(QFile::setPermissions(world_.settingsFolder, QFile::ReadOwner | QFile::ExeOwner));
            blockedByMode_ = true;
            return;
        }
        ASSERT_TRUE(QDir().rename(world_.settingsFolder, world_.settingsFolder + u".aside"_s));
        QFile blocker(world_.settingsFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blockedByFile_ = true;
    }
    void unblockSaves()
    {
        if (blockedByMode_)
            QFile::setPermissions(world_.settingsFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (blockedByFile_) {
            QFile::remove(world_.settingsFolder);
            QDir().rename(world_.settingsFolder + u".aside"_s, world_.settingsFolder);
        }
        blockedByMode_ = blockedByFile_ = false;
    }

    // Puts `users` on a disk, "disk/Vantory", behind a link in the settings folder's place, and
    // gives the disk's path; renamed to `offPath`, the disk is not mounted.
    QString settingsOnALateDisk(const VantorySettings& users)
    {
        const QString disk = world_.dir.filePath(u"disk"_s);
        {
            KeyValueStore earlier(disk + u"/Vantory/defaults.json"_s);
            EXPECT_EQ(SettingsStore(earlier).save(users), std::nullopt);
        }
        EXPECT_TRUE(QDir().mkpath(QFileInfo(world_.settingsFolder).path()));
        EXPECT_TRUE(QFile::link(disk + u"/Vantory"_s, world_.settingsFolder));
        return disk;
    }
    QString offPath() const { return world_.dir.filePath(u"off"_s); }

    PreferencesWorld world_;
    bool blockedByMode_ = false;
    bool blockedByFile_ = false;
};

TEST_F(PreferencesControllerTest, OneEditSavesOnceAndEndsInSync)
{
    auto controller = makeController();
    int announcements = 0;
    QObject::connect(world_.settingsStore.get(), &SettingsStore::settingsChanged, [&] { ++announcements; });
    QSignalSpy drafts(controller.get(), &PreferencesController::draftChanged);

    controller->editDraft([](VantorySettings& s) { s.general.use24HourClock = !s.general.use24HourClock; });

    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(world_.settingsChangedCalls, 1);
    EXPECT_EQ(drafts.count(), 1);
    EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
    EXPECT_EQ(controller->draft(), world_.settingsStore->settings());
    EXPECT_EQ(controller->sync().stored(), controller->draft());
    // On disk too: a new launch reads the edit.
    const bool edited = controller->draft().general.use24HourClock;
    world_.openStore();
    EXPECT_EQ(world_.settingsStore->settings().general.use24HourClock, edited);

    // Writing the same value again is no edit.
    controller.reset();
    controller = makeController();
    controller->editDraft([&](VantorySettings& s) { s.general.use24HourClock = edited; });
    EXPECT_EQ(world_.settingsChangedCalls, 1);
}

TEST_F(PreferencesControllerTest, AFailedSaveKeepsTheEditAndShowsTheStoresTextUntilTheEditIsUndone)
{
    auto controller = makeController();
    const VantorySettings stored = controller->draft();
    const QByteArray bytesBefore = world_.settingsBytes();
    blockSaves();
    QSignalSpy statuses(controller.get(), &PreferencesController::syncStatusChanged);

    controller->editDraft([](VantorySettings& s) { s.general.daysAhead = 5; });

    ASSERT_EQ(controller->sync().status().kind(), Kind::saveFailed);
    EXPECT_TRUE(controller->sync().status().message().startsWith(u"Your settings could not be saved."_s))
        << controller->sync().status().message().toStdString();
    EXPECT_EQ(controller->draft().general.daysAhead, 5);
    EXPECT_EQ(world_.settingsStore->settings(), stored);
    EXPECT_EQ(world_.settingsChangedCalls, 0);
    EXPECT_GE(statuses.count(), 1);

    // Editing back to the stored value saves nothing and clears the caption.
    int announcements = 0;
    QObject::connect(world_.settingsStore.get(), &SettingsStore::settingsChanged, [&] { ++announcements; });
    controller->editDraft([&](VantorySettings& s) { s.general.daysAhead = stored.general.daysAhead; });
    EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(world_.settingsChangedCalls, 0);

    // A failed save, then the window closes: the edit is dropped, the file never changed.
    controller->editDraft([](VantorySettings& s) { s.general.daysAhead = 11; });
    ASSERT_EQ(controller->sync().status().kind(), Kind::saveFailed);
    controller->windowDisappeared();
    EXPECT_EQ(controller->draft(), stored);
    EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
    unblockSaves();
    EXPECT_EQ(world_.settingsBytes(), bytesBefore);
}

TEST_F(PreferencesControllerTest, ARecordChangedElsewhereRebasesOnlyTheSectionsTheDraftLeftAlone)
{
    auto controller = makeController();
    blockSaves();
    controller->editDraft([](VantorySettings& s) { s.general.daysAhead = 9; });
    ASSERT_EQ(controller->sync().status().kind(), Kind::saveFailed);
    unblockSaves();

    // Another writer changes the general section and the calendars section.
    VantorySettings other = world_.settingsStore->settings();
    other.general.daysBack = 3;
    other.calendars.includeAllDayEvents = !other.calendars.includeAllDayEvents;
    other.calendars.ignoredTitlePatterns = {u"^Focus$"_s};
    ASSERT_EQ(world_.settingsStore->save(other), std::nullopt);

    // The draft keeps its own general section (with the other writer's change there lost to it) and
    // takes the new calendars; the failure stays shown, as the draft is still not saved.
    EXPECT_EQ(controller->draft().general.daysAhead, 9);
    EXPECT_EQ(controller->draft().general.daysBack, VantorySettings::defaults().general.daysBack);
    EXPECT_EQ(controller->draft().calendars, other.calendars);
    EXPECT_EQ(controller->ignoredPatternsDraft(), u"^Focus$"_s);
    EXPECT_EQ(controller->sync().stored(), other);
    EXPECT_EQ(controller->sync().status().kind(), Kind::saveFailed);

    // A record the draft equals ends the failure.
    VantorySettings same = controller->draft();
    ASSERT_EQ(world_.settingsStore->save(same), std::nullopt);
    EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
}

// Another writer changes the settings (a meeting hidden from the list, the reminder tip's "Not
// Now", a file put in place from outside and taken up by another look), then the user changes one
// setting through the window, open or already closed (a dialog of its left on screen): the change is
// made on the settings as stored then, so the other writer's values stay.
TEST_F(PreferencesControllerTest, AChangeIsMadeOnTheSettingsAsStoredThenWhetherTheWindowIsOpenOrClosed)
{
    const CalendarLink team = makeLink(u"Team"_s), partners = makeLink(u"Partners"_s);
    VantorySettings initial;
    initial.calendars.addLink(team, u"#0A84FF"_s);
    initial.calendars.addLink(partners, u"#FF9500"_s);
    initial.dismissedMeetingIDs = {u"system:UID-1"_s};
    const struct {
        const char* name;
        std::function<void(PreferencesWorld&)> write;
        std::function<void(VantorySettings&)> written;
    } writers[] = {
        {"a meeting hidden",
         [](PreferencesWorld& world) {
             ASSERT_EQ(world.settingsStore->update([](VantorySettings& s) { s.dismissedMeetingIDs.insert(u"x"_s); }),
                       std::nullopt);
         },
         [](VantorySettings& s) { s.dismissedMeetingIDs.insert(u"x"_s); }},
        {"the reminder tip's Not Now",
         [](PreferencesWorld& world) {
             ASSERT_EQ(
                 world.settingsStore->update([](VantorySettings& s) { s.notifications.stackTipDismissed = true; }),
                 std::nullopt);
         },
         [](VantorySettings& s) { s.notifications.stackTipDismissed = true; }},
        {"a file put in place from outside",
         [initial](PreferencesWorld& world) {
             VantorySettings outside = initial;
             outside.general.daysBack = 2;
             outside.dismissedMeetingIDs.insert(u"y"_s);
             const QByteArray bytes =
                 QJsonDocument(QJsonObject{{QString::fromUtf16(SettingsStore::defaultKey),
                                            KeyValueStore::storedForm(SettingsJson::encode(outside))}})
                     .toJson();
             QFile file(world.settingsPath + u".new"_s);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
             file.close();
             ASSERT_TRUE(QFile::remove(world.settingsPath) && QFile::rename(file.fileName(), world.settingsPath));
             ASSERT_TRUE(world.settingsStore->takeUpStoredRecord().takenUp);
         },
         [](VantorySettings& s) {
             s.general.daysBack = 2;
             s.dismissedMeetingIDs.insert(u"y"_s);
         }},
    };
    const struct {
        const char* name;
        std::function<void(PreferencesController&)> make;
        std::function<void(VantorySettings&)> made;
    } changes[] = {
        {"a link's colour",
         [&](PreferencesController& c) {
             c.editDraft(
                 [&](VantorySettings& s) { s.calendars.calendarColorOverrides[team.calendarID()] = u"#123456"_s; });
         },
         [&](VantorySettings& s) { s.calendars.calendarColorOverrides[team.calendarID()] = u"#123456"_s; }},
        {"a title pattern", [](PreferencesController& c) { c.editIgnoredPatterns(u"^Lunch$"_s); },
         [](VantorySettings& s) { s.calendars.ignoredTitlePatterns = {u"^Lunch$"_s}; }},
        {"a link removed", [&](PreferencesController& c) { c.removeCalendarLink(partners); },
         [&](VantorySettings& s) { s.calendars.removeLink(partners.id); }},
    };
    for (const bool closed : {false, true}) {
        for (const auto& writer : writers) {
            for (const auto& change : changes) {
                SCOPED_TRACE(std::string(closed ? "closed window, " : "open window, ") + writer.name + ", "
                             + change.name);
                PreferencesWorld world;
                world.openStore(initial);
                auto controller = makeController(world.services());
                controller->windowAppeared();
                if (closed)
                    controller->windowDisappeared();
                writer.write(world);
                change.make(*controller);
                // The clean-up the change requested has run once one requested after it has.
                const std::optional<QFuture<void>> after = CalendarLinkCleanup::reconcileSaved(
                    *world.settingsStore, world.secrets, *world.feedStore, [](const QString&) {});
                ASSERT_TRUE(after);
                ASSERT_TRUE(test::waitFor([&] { return after->isFinished(); }));

                VantorySettings expected = initial;
                writer.written(expected);
                change.made(expected);
                EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
                EXPECT_EQ(world.settingsStore->settings(), expected);
                // As the file holds it.
                controller.reset();
                world.openStore();
                EXPECT_EQ(world.settingsStore->settings(), expected);
            }
        }
    }
}

// Settings out of reach at launch (a dotfiles disk mounted late) come back while the window is
// open. Its draft was made on the defaults that stood in for them: once they are read, by the
// window's own next save or by another writer, the window shows them, and no later edit writes a
// section of the defaults over them.
TEST_F(PreferencesControllerTest, SettingsReadOnceTheirFolderIsBackReplaceTheDraftMadeOnTheDefaults)
{
    VantorySettings users = VantorySettings::defaults();
    users.calendars.calendarLinks = {makeLink(u"Team"_s), makeLink(u"Partners"_s)};
    users.calendars.ignoredTitlePatterns = {u"^Lunch$"_s};
    users.general.daysBack = 2;
    const QString disk = settingsOnALateDisk(users), off = offPath();
    for (const bool readByTheWindow : {true, false}) {
        SCOPED_TRACE(readByTheWindow ? "read by the window's save" : "read by another writer");
        ASSERT_TRUE(QDir().rename(disk, off));
        world_.openStore();
        ASSERT_TRUE(world_.settingsStore->loadFailedToDecode());
        auto controller = makeController();
        // An edit in the section that holds the links, made on the defaults, cannot be saved.
        controller->editIgnoredPatterns(u"Standup"_s);
        ASSERT_EQ(controller->sync().status().kind(), Kind::saveFailed);

        ASSERT_TRUE(QDir().rename(off, disk));
        if (readByTheWindow) {
            controller->editDraft(
                [](VantorySettings& s) { s.calendars.includeAllDayEvents = !s.calendars.includeAllDayEvents; });
            EXPECT_EQ(controller->sync().status(),
                      SettingsDraftSync::Status::saveFailed(
                          u"Your settings could not be saved. Vantory has just read your settings, which it could not "
                          "reach before, and shows them now: make this change again."_s));
        } else {
            ASSERT_EQ(world_.settingsStore->update([](VantorySettings& s) { s.dismissedMeetingIDs.insert(u"x"_s); }),
                      std::nullopt);
            EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
        }
        VantorySettings shown = users;
        if (!readByTheWindow)
            shown.dismissedMeetingIDs.insert(u"x"_s);
        EXPECT_EQ(controller->draft(), shown);
        EXPECT_EQ(controller->ignoredPatternsDraft(), u"^Lunch$"_s);

        // The next edit goes on the settings read.
        controller->editDraft([](VantorySettings& s) { s.general.daysAhead = 5; });
        EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
        shown.general.daysAhead = 5;
        controller.reset();
        world_.openStore();
        EXPECT_EQ(world_.settingsStore->settings(), shown);
        ASSERT_EQ(world_.settingsStore->save(users), std::nullopt);
    }
}

// A settings file put in place while the window is open (a back-up restored after the store set an
// unreadable one aside, or a dotfiles checkout with other links replacing a good one) is what the
// window shows at its next change, which is not written over it. The clean-up after the window
// closes decides from that file, and keeps the address of every link it names.
TEST_F(PreferencesControllerTest, ASettingsFilePutInPlaceFromOutsideIsShownNeverWrittenOverAndItsLinksKept)
{
    const CalendarLink team = makeLink(u"Team"_s), partners = makeLink(u"Partners"_s), old = makeLink(u"Old"_s);
    VantorySettings restored;
    restored.calendars.addLink(team, u"#0A84FF"_s);
    restored.calendars.addLink(partners, u"#FF9500"_s);
    restored.general.daysBack = 2;
    const QByteArray restoredFile =
        QJsonDocument(QJsonObject{{QString::fromUtf16(SettingsStore::defaultKey),
                                   KeyValueStore::storedForm(SettingsJson::encode(restored))}})
            .toJson();
    const struct {
        const char* name;
        bool unreadableAtLaunch; // else the store's own record, naming `old`, was there
    } cases[] = {{"put back after an unreadable file was set aside", true}, {"replacing a good record", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PreferencesWorld world;
        ASSERT_TRUE(QDir().mkpath(world.settingsFolder));
        if (c.unreadableAtLaunch) {
            QFile damaged(world.settingsPath);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write("{\"cut off") > 0);
            damaged.close();
            world.openStore();
            ASSERT_TRUE(world.settingsStore->loadFailedToDecode());
        } else {
            VantorySettings before;
            before.calendars.addLink(old, u"#0A84FF"_s);
            world.openStore(before);
        }
        for (const CalendarLink& link : {team, partners, old})
            ASSERT_EQ(world.secrets->setURL(*Url::parse(u"https://example.com/"_s + link.name), link.id), std::nullopt);
        auto controller = makeController(world.services());

        QFile file(world.settingsPath + u".restored"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(restoredFile) == restoredFile.size());
        file.close();
        ASSERT_TRUE(QFile::remove(world.settingsPath) && QFile::rename(file.fileName(), world.settingsPath));
        controller->editDraft([](VantorySettings& s) { s.general.use24HourClock = true; });

        EXPECT_EQ(controller->sync().status(),
                  SettingsDraftSync::Status::saveFailed(
                      u"Your settings could not be saved. Vantory has just read your settings, which were changed "
                      "outside Vantory, and shows them now: make this change again."_s));
        EXPECT_EQ(controller->draft(), restored);
        EXPECT_EQ(world.settingsStore->settings(), restored);
        EXPECT_FALSE(world.settingsStore->loadFailedToDecode());
        EXPECT_EQ(world.settingsBytes(), restoredFile) << "the file put in place was written over";

        // The clean-up once the window closes removes only what the file does not name.
        controller->windowDisappeared();
        EXPECT_TRUE(test::waitFor([&] { return !world.secrets->allIDs().ids.contains(old.id); }));
        EXPECT_EQ(world.secrets->allIDs().ids, (QSet<Uuid>{team.id, partners.id}));

        // Taken up, the file takes the next change as any other.
        controller = makeController(world.services());
        controller->editDraft([](VantorySettings& s) { s.general.use24HourClock = true; });
        EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
        VantorySettings changed = restored;
        changed.general.use24HourClock = true;
        world.openStore();
        EXPECT_EQ(world.settingsStore->settings(), changed);
    }
}

// A change the store refuses changes nothing: neither the settings nor the login item, which keeps
// the state the record says. With Open at login on, a window made while the settings folder is out
// of reach (a dotfiles disk mounted late), or once it is back, reports no save when it only opens:
// the user made none. A reset in a window opened before the folder came back is refused, and the
// login item stays.
TEST_F(PreferencesControllerTest, AWindowOnSettingsOutOfReachReportsNoSaveAndARefusedResetKeepsTheLoginItem)
{
    VantorySettings users;
    users.calendars.addLink(makeLink(u"Team"_s), u"#0A84FF"_s);
    users.general.launchAtLogin = true;
    users.general.daysBack = 2;
    const QString disk = settingsOnALateDisk(users), off = offPath();
    for (const bool backBeforeTheWindow : {true, false}) {
        SCOPED_TRACE(backBeforeTheWindow ? "back before the window opens" : "back while the window is open");
        ASSERT_TRUE(QDir().rename(disk, off));
        world_.openStore();
        ASSERT_TRUE(world_.settingsStore->loadFailedToDecode());
        FakeLoginItem item;
        PreferencesController::Services services = world_.services();
        services.hooks = item.hooks();
        if (backBeforeTheWindow) {
            ASSERT_TRUE(QDir().rename(off, disk));
        }
        auto controller = makeController(services);
        controller->windowAppeared();
        EXPECT_EQ(controller->sync().status().kind(), Kind::inSync)
            << "told of a save when the window only opened: " << controller->sync().status().message().toStdString();
        EXPECT_EQ(controller->launchAtLoginStatus(), LaunchAtLoginStatus::enabled);

        if (!backBeforeTheWindow) {
            ASSERT_TRUE(QDir().rename(off, disk));
            controller->resetToDefaults();
            EXPECT_EQ(controller->sync().status(),
                      SettingsDraftSync::Status::saveFailed(
                          u"Your settings could not be saved. Vantory has just read your settings, which it could not "
                          "reach before, and shows them now: make this change again."_s));
        }
        EXPECT_EQ(item.actions, QList<LaunchAtLoginAction>()) << "the login item changed";
        EXPECT_EQ(item.system, LaunchAtLoginStatus::enabled);
        EXPECT_EQ(controller->draft(), users);
        EXPECT_EQ(world_.settingsStore->settings(), users);

        // Now that the settings are read, the reset goes through, and removes the item.
        controller->resetToDefaults();
        EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
        EXPECT_EQ(item.actions, QList<LaunchAtLoginAction>{LaunchAtLoginAction::unregisterItem});
        EXPECT_EQ(world_.settingsStore->settings(), VantorySettings::defaults());
        controller.reset();
        world_.openStore();
        ASSERT_EQ(world_.settingsStore->save(users), std::nullopt);
    }
}

// A reset, or a change of the login item, whose settings cannot be written (a read-only folder, a
// full disk) leaves the login item as it was, so that it still agrees with the record.
TEST_F(PreferencesControllerTest, ALoginItemChangeWhoseSettingsCannotBeSavedIsUndone)
{
    VantorySettings initial;
    initial.general.launchAtLogin = true;
    initial.general.daysAhead = 12;
    world_.openStore(initial);
    const QByteArray bytesBefore = world_.settingsBytes();
    FakeLoginItem item;
    auto controller = openWindow(item);
    ASSERT_EQ(controller->sync().status().kind(), Kind::inSync);
    // The folder stays where it is, so that the store still reaches the record and tries to write.
    test::ReadOnlyFolder readOnly(world_.settingsFolder);
    if (!readOnly.failure().isEmpty())
        GTEST_SKIP() << "the settings folder cannot be made read-only: " << readOnly.failure().toStdString();

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"reset", [&] { controller->resetToDefaults(); }},
        {"Open at login turned off", [&] { controller->setLaunchAtLogin(false); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        item.actions.clear();
        c.change();
        ASSERT_EQ(controller->sync().status().kind(), Kind::saveFailed);
        EXPECT_TRUE(controller->sync().status().message().startsWith(u"Your settings could not be saved."_s))
            << controller->sync().status().message().toStdString();
        EXPECT_EQ(item.system, LaunchAtLoginStatus::enabled) << "the login item stayed removed";
        EXPECT_EQ(controller->launchAtLoginStatus(), LaunchAtLoginStatus::enabled);
        EXPECT_EQ(item.actions,
                  (QList<LaunchAtLoginAction>{LaunchAtLoginAction::unregisterItem, LaunchAtLoginAction::registerItem}));
        EXPECT_EQ(controller->draft(), initial);
        EXPECT_EQ(world_.settingsStore->settings(), initial);
    }
    readOnly.undo();
    EXPECT_EQ(world_.settingsBytes(), bytesBefore);
}

// The window's mirror of the login item is the application's change, not the user's: settings
// that cannot be written leave it unsaved, and the window opens without telling the user of a
// save they never made.
TEST_F(PreferencesControllerTest, AMirrorOfTheLoginItemThatCannotBeSavedAsksNothingOfTheUser)
{
    VantorySettings users;
    users.general.daysAhead = 12;
    world_.openStore(users);
    ASSERT_FALSE(world_.settingsStore->settings().general.launchAtLogin);
    const QByteArray bytesBefore = world_.settingsBytes();
    test::ReadOnlyFolder readOnly(world_.settingsFolder);
    if (!readOnly.failure().isEmpty())
        GTEST_SKIP() << "the settings folder cannot be made read-only: " << readOnly.failure().toStdString();

    FakeLoginItem item; // on, which the settings do not say
    auto controller = openWindow(item);
    EXPECT_EQ(controller->launchAtLoginStatus(), LaunchAtLoginStatus::enabled);
    EXPECT_EQ(controller->sync().status().kind(), Kind::inSync) << controller->sync().status().message().toStdString();
    EXPECT_EQ(controller->caption(), std::nullopt);
    EXPECT_EQ(controller->draft(), users);
    EXPECT_EQ(item.actions, QList<LaunchAtLoginAction>()) << "the login item was touched";
    readOnly.undo();
    EXPECT_EQ(world_.settingsBytes(), bytesBefore);
}

using test::putInPlace;

// The Open at login switch asks the store before it touches the login item: a change the store
// would refuse (a record put in place from outside since the window read it, or settings out of
// reach) leaves the item alone, not removed and then put back.
TEST_F(PreferencesControllerTest, TheOpenAtLoginSwitchTheStoreWouldRefuseNeverTouchesTheLoginItem)
{
    VantorySettings users;
    users.general.launchAtLogin = true;
    users.general.daysBack = 2;
    VantorySettings restored = users;
    restored.general.daysAhead = 14;
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        QString refusal;
    } cases[] = {
        {"a record put in place from outside", [&] { putInPlace(world_.settingsPath, restored); },
         u"Your settings could not be saved. Vantory has just read your settings, which were changed outside "
         "Vantory, and shows them now: make this change again."_s},
        {"the settings removed from outside", [&] { ASSERT_TRUE(QFile::remove(world_.settingsPath)); },
         u"Your settings could not be saved. Your settings were removed outside Vantory, and Vantory shows its "
         "default settings now: make this change again."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_.openStore(users);
        FakeLoginItem item;
        auto controller = openWindow(item);
        ASSERT_EQ(controller->sync().status().kind(), Kind::inSync);

        c.meanwhile();
        controller->setLaunchAtLogin(false);
        EXPECT_EQ(item.actions, QList<LaunchAtLoginAction>()) << "the login item was touched";
        EXPECT_EQ(item.system, LaunchAtLoginStatus::enabled);
        EXPECT_EQ(controller->launchAtLoginStatus(), LaunchAtLoginStatus::enabled);
        EXPECT_EQ(controller->sync().status(), SettingsDraftSync::Status::saveFailed(c.refusal));
    }
}

// A reset that removed the login item and mirrored that into the settings, and whose own save is
// then refused (a record put in place from outside at that moment), puts the login item back: the
// settings as they stand say Open at login.
TEST_F(PreferencesControllerTest, AResetWhoseSaveIsRefusedPutsTheLoginItemBack)
{
    VantorySettings users;
    users.general.launchAtLogin = true;
    users.general.daysAhead = 12;
    world_.openStore(users);
    VantorySettings restored = users;
    restored.general.daysBack = 3;
    FakeLoginItem item;
    auto controller = openWindow(item);
    ASSERT_EQ(controller->sync().status().kind(), Kind::inSync);
    bool putBack = false;
    // Right after the reset's mirror of the removed item was saved, before the reset's own save.
    const QMetaObject::Connection restoring =
        QObject::connect(world_.settingsStore.get(), &SettingsStore::settingsChanged, [&](const VantorySettings& s) {
            if (!putBack && !s.general.launchAtLogin) {
                putBack = true;
                putInPlace(world_.settingsPath, restored);
            }
        });

    controller->resetToDefaults();
    QObject::disconnect(restoring);
    ASSERT_TRUE(putBack) << "the reset never saved its mirror of the login item";
    EXPECT_EQ(item.actions,
              (QList<LaunchAtLoginAction>{LaunchAtLoginAction::unregisterItem, LaunchAtLoginAction::registerItem}));
    EXPECT_EQ(item.system, LaunchAtLoginStatus::enabled) << "the login item stayed removed";
    EXPECT_EQ(controller->sync().status(),
              SettingsDraftSync::Status::saveFailed(
                  u"Your settings could not be saved. Vantory has just read your settings, which were changed outside "
                  "Vantory, and shows them now: make this change again."_s));
    EXPECT_EQ(world_.settingsStore->settings(), restored);
}

// The settings file becomes unreadable while the window is open, and the reminders' state, saved
// every minute, sets it aside: the window shows the default settings at once, and says what became
// of the file under its real name, until the user's next change is saved.
TEST_F(PreferencesControllerTest, ASettingsFileFoundUnreadableWhileTheWindowIsOpenIsToldThere)
{
    VantorySettings users;
    users.general.daysBack = 2;
    users.calendars.addLink(makeLink(u"Team"_s), u"#0A84FF"_s);
    world_.openStore(users);
    auto controller = makeController();
    controller->windowAppeared();
    ASSERT_EQ(controller->caption(), std::nullopt);
    QSignalSpy statuses(controller.get(), &PreferencesController::syncStatusChanged);
    {
        QFile file(world_.settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("{\"cut off") > 0);
    }
    ASSERT_EQ(world_.defaults->set(u"vantory.notificationState"_s, 1.0), std::nullopt);

    const QStringList aside = QDir(world_.settingsFolder).entryList({u"defaults.json.corrupt-*"_s});
    ASSERT_EQ(aside.size(), 1);
    ASSERT_TRUE(test::waitFor([&] { return controller->draft() == VantorySettings::defaults(); }))
        << "the window still shows the settings that could not be read";
    EXPECT_EQ(controller->caption(),
              u"The settings file Vantory found at %1 cannot be read: Vantory keeps it aside as \"%2\", uses its "
              "default settings and removes no calendar link."_s.arg(world_.settingsPath, aside.first()));
    EXPECT_GE(statuses.count(), 1);

    controller->editDraft([](VantorySettings& s) { s.general.daysAhead = 4; });
    EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
    EXPECT_EQ(controller->caption(), std::nullopt);
}

// Settings removed from outside while the window is open, or absent at launch, are no order to
// forget the links: neither the window's own mirror of the login item nor its closing deletes an
// address, until the user changes a setting.
TEST_F(PreferencesControllerTest, ClosingTheWindowOnAnAbsentRecordDeletesNoAddress)
{
    const CalendarLink team = makeLink(u"Team"_s), partners = makeLink(u"Partners"_s);
    VantorySettings users;
    users.calendars.addLink(team, u"#0A84FF"_s);
    users.calendars.addLink(partners, u"#FF9500"_s);
    for (const bool removedWhileOpen : {true, false}) {
        SCOPED_TRACE(removedWhileOpen ? "removed while the window is open" : "absent at launch");
        world_.openStore(users);
        for (const CalendarLink& link : {team, partners})
            ASSERT_EQ(world_.secrets->setURL(*Url::parse(u"https://example.com/"_s + link.name), link.id),
                      std::nullopt);
        if (!removedWhileOpen) {
            ASSERT_TRUE(QFile::remove(world_.settingsPath));
            world_.openStore();
        }
        FakeLoginItem item; // on: the window mirrors it into the defaults, a save of its own
        PreferencesController::Services services = world_.services();
        services.hooks = item.hooks();
        auto controller = makeController(services);
        if (removedWhileOpen) {
            ASSERT_TRUE(QFile::remove(world_.settingsPath));
        }
        controller->windowAppeared();
        EXPECT_TRUE(controller->draft().general.launchAtLogin);
        controller->windowDisappeared();
        // The pass has run once a pass requested after it has.
        const std::optional<QFuture<void>> after = CalendarLinkCleanup::reconcileSaved(
            *world_.settingsStore, world_.secrets, *world_.feedStore, [](const QString&) {});
        ASSERT_TRUE(after);
        ASSERT_TRUE(test::waitFor([&] { return after->isFinished(); }));
        EXPECT_EQ(world_.secrets->allIDs().ids, (QSet<Uuid>{team.id, partners.id}));
        EXPECT_TRUE(world_.settingsStore->standsInForAbsentRecord());
    }
}

TEST_F(PreferencesControllerTest, ThePatternEditorKeepsTheTypedTextWhileTheSettingsHoldTheParsedList)
{
    auto controller = makeController();
    controller->editIgnoredPatterns(u"  ^Focus$ \n\nLunch\n"_s);
    EXPECT_EQ(controller->ignoredPatternsDraft(), u"  ^Focus$ \n\nLunch\n"_s);
    EXPECT_EQ(world_.settingsStore->settings().calendars.ignoredTitlePatterns, (QStringList{u"^Focus$"_s, u"Lunch"_s}));
    EXPECT_EQ(controller->draft().calendars.ignoredTitlePatterns, (QStringList{u"^Focus$"_s, u"Lunch"_s}));
    EXPECT_EQ(world_.settingsChangedCalls, 1);
    // A blank line more is no new pattern: nothing is saved.
    controller->editIgnoredPatterns(u"  ^Focus$ \n\nLunch\n\n"_s);
    EXPECT_EQ(world_.settingsChangedCalls, 1);
    EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
}

struct ResetCase {
    const char* name;
    // The login item can be removed.
    bool unregisterSucceeds;
    bool expectedLaunchAtLogin;
    bool expectsError;
};

class PreferencesControllerResetTest : public PreferencesControllerTest,
                                       public ::testing::WithParamInterface<ResetCase> { };

TEST_P(PreferencesControllerResetTest, ResetGivesTheDefaultsWithTheRealLoginItemAndCleansUpEveryFormerLink)
{
    const ResetCase& param = GetParam();
    VantorySettings initial;
    const CalendarLink work = makeLink(u"Work"_s);
    const CalendarLink home = makeLink(u"Home"_s);
    initial.calendars.addLink(work, u"#0A84FF"_s);
    initial.calendars.addLink(home, u"#FF9500"_s);
    initial.calendars.ignoredTitlePatterns = {u"Lunch"_s};
    initial.general.launchAtLogin = true;
    initial.general.daysAhead = 12;
    world_.openStore(initial);
    for (const CalendarLink& link : {work, home})
        ASSERT_EQ(world_.secrets->setURL(*Url::parse(u"https://example.com/"_s + link.name), link.id), std::nullopt);

    LaunchAtLoginStatus system = LaunchAtLoginStatus::enabled;
    QList<LaunchAtLoginAction> actions;
    PreferencesController::Services services = world_.services();
    services.hooks.readLaunchAtLoginStatus = [&] { return system; };
    services.hooks.performLaunchAtLogin =
        [&](LaunchAtLoginAction action) -> std::variant<LaunchAtLoginStatus, QString> {
        actions.append(action);
        if (!param.unregisterSucceeds)
            return u"the autostart folder is read-only"_s;
        system = LaunchAtLoginStatus::disabled;
        return system;
    };
    auto controller = makeController(services);
    controller->windowAppeared();
    ASSERT_EQ(controller->launchAtLoginStatus(), LaunchAtLoginStatus::enabled);

    controller->resetToDefaults();

    EXPECT_EQ(actions, QList<LaunchAtLoginAction>{LaunchAtLoginAction::unregisterItem});
    VantorySettings expected = VantorySettings::defaults();
    expected.general.launchAtLogin = param.expectedLaunchAtLogin;
    EXPECT_EQ(world_.settingsStore->settings(), expected);
    EXPECT_EQ(controller->draft(), expected);
    EXPECT_EQ(controller->ignoredPatternsDraft(), QString());
    EXPECT_EQ(controller->sync().status().kind(), Kind::inSync);
    EXPECT_EQ(controller->launchAtLoginError().has_value(), param.expectsError);
    if (param.expectsError) {
        EXPECT_EQ(*controller->launchAtLoginError(),
                  u"Couldn't change Open at login: the autostart folder is read-only"_s);
    }

    // The clean-up that follows deletes the addresses of every former link.
    EXPECT_TRUE(test::waitFor([&] { return world_.secrets->allIDs().ids.isEmpty(); }))
        << world_.secrets->allIDs().ids.size() << " addresses left";
}

INSTANTIATE_TEST_SUITE_P(LoginItem, PreferencesControllerResetTest,
                         ::testing::Values(ResetCase{"Removed", true, false, false},
                                           ResetCase{"StillRegistered", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesControllerTest, TheKeepRuleHoldsTheLinksOfTheStoreTheSyncDraftAndTheDraft)
{
    VantorySettings initial;
    const CalendarLink saved = makeLink(u"Saved"_s);
    initial.calendars.addLink(saved, u"#0A84FF"_s);
    world_.openStore(initial);
    auto controller = makeController();
    const CalendarLinkCleanup::KeepFunction keep = controller->linksToKeep();
    EXPECT_EQ(keep(), QSet<Uuid>{saved.id});

    // An unsaved draft's link is kept too, read when the rule runs.
    blockSaves();
    const CalendarLink unsaved = makeLink(u"Unsaved"_s);
    controller->editDraft([&](VantorySettings& s) { s.calendars.addLink(unsaved, u"#FF9500"_s); });
    EXPECT_EQ(keep(), (QSet<Uuid>{saved.id, unsaved.id}));
    unblockSaves();
    // Once the window is gone only the store's links count.
    controller.reset();
    EXPECT_EQ(keep(), QSet<Uuid>{saved.id});
}

TEST_F(PreferencesControllerTest, NavigatorRequestsSelectTheSectionAndOpenTheAddSheetUnlessALinkIsBeingEdited)
{
    PreferencesNavigator navigator;
    PreferencesController::Services services = world_.services();
    services.navigator = &navigator;
    auto controller = makeController(services);

    navigator.send({PreferencesSection::joining, false});
    EXPECT_EQ(controller->selectedSection(), PreferencesSection::joining);
    EXPECT_FALSE(controller->isAddingCalendarLink());

    controller->setEditingCalendarLink(makeLink(u"Work"_s));
    navigator.send({PreferencesSection::calendars, true});
    EXPECT_EQ(controller->selectedSection(), PreferencesSection::calendars);
    EXPECT_FALSE(controller->isAddingCalendarLink());

    controller->setEditingCalendarLink(std::nullopt);
    navigator.send({PreferencesSection::calendars, true});
    EXPECT_TRUE(controller->isAddingCalendarLink());

    // A closed window hears no more requests.
    controller->windowDisappeared();
    navigator.send({PreferencesSection::general, false});
    EXPECT_EQ(controller->selectedSection(), PreferencesSection::calendars);
}

TEST_F(PreferencesControllerTest, GroupsStartClosedAndAreNoSetting)
{
    auto controller = makeController();
    EXPECT_FALSE(controller->isDisclosed(PreferencesDisclosure::hiddenMeetings));
    controller->setDisclosed(PreferencesDisclosure::hiddenMeetings, true);
    EXPECT_TRUE(controller->isDisclosed(PreferencesDisclosure::hiddenMeetings));
    EXPECT_FALSE(controller->isDisclosed(PreferencesDisclosure::otherPlatforms));
    EXPECT_EQ(world_.settingsChangedCalls, 0);
    auto another = makeController();
    EXPECT_FALSE(another->isDisclosed(PreferencesDisclosure::hiddenMeetings));
}

} // namespace
} // namespace vantory
