/*
 * Tests HotkeyManager against a real settings store and registration model, with an in-memory
 * grabber in place of the window system. Settings go in through the store, the manager grabs or
 * releases shortcuts through FakeGrabber and publishes a status for each action in the model, and
 * presses come back through the handler it installed. Action runs and reactions to changes may
 * wait in the event loop, so tests call settle before checking them. One test instead uses the X11
 * grabber without a connection.
 */
#include "Vantory/App/HotkeyManager.h"

#include "Platform/X11/KeyboardLayoutKeyLabel.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyGrabber.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "SettingsCore/Shortcuts/ShortcutKeyCodes.h"
#include "SettingsCore/Shortcuts/ShortcutSyntax.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vantory {
namespace {

// "cmd+shift+o" whatever order the modifiers were named in: the canonical order.
QString describe(const ShortcutIdentity& shortcut)
{
    QStringList parts;
    // This fixed order, not the order in the text, decides the result: shift+cmd+o and cmd+shift+o
    // both give cmd+shift+o, so calls, held and refused can be compared as text.
    for (const ShortcutModifier modifier :
         {ShortcutModifier::command, ShortcutModifier::control, ShortcutModifier::option, ShortcutModifier::shift}) {
        if (shortcut.modifiers.contains(modifier))
            parts << displayToken(modifier);
    }
    parts << shortcut.key;
    return parts.join(u'+');
}

// The text must parse, as the result is dereferenced at once.
ShortcutIdentity identity(const QString& text)
{
    return ShortcutIdentity::of(*ShortcutSyntax::parse(text));
}

// Grabs in memory: a log of the calls, the shortcuts held, and the ones "another application" holds.
class FakeGrabber : public HotkeyGrabbing {
public:
    // Logged before the answer is known, so a refused attempt shows in calls as well but not in
    // held.
    bool grab(const ShortcutIdentity& shortcut) override
    {
        calls << QStringLiteral("grab ") + describe(shortcut);
        if (!global || refused.contains(describe(shortcut)))
            return false;
        held.insert(describe(shortcut));
        return true;
    }
    bool grabsAreGlobal() const override { return global; }
    void ungrab(const ShortcutIdentity& shortcut) override
    {
        calls << QStringLiteral("ungrab ") + describe(shortcut);
        held.remove(describe(shortcut));
    }
    void setPressHandler(PressHandler h) override
    {
        ++handlerChanges;
        handler = std::move(h);
    }

    // Plays the window system delivering a key press. It does not look at held, so a test can also
    // send a shortcut that nobody grabbed.
    void press(const QString& text)
    {
        if (handler)
            handler(identity(text));
    }

    QStringList calls;
    QSet<QString> held;
    // Entries must be in the order describe gives, cmd+shift+o and not shift+cmd+o, or they match
    // nothing.
    QSet<QString> refused;
    // False: a session without global grabs, where every grab is refused.
    bool global = true;
    PressHandler handler;
    int handlerChanges = 0;
};

class HotkeyManagerTest : public ::testing::Test {
protected:
    // The manager is built but not started, so a test can first change settings, refuse shortcuts
    // or begin recording.
    HotkeyManagerTest()
        : defaults_(dir_.path() + QStringLiteral("/defaults.json")),
          store_(defaults_),
          manager_(std::make_unique<HotkeyManager>(store_, model_, grabber_, actions()))
    {
    }

    HotkeyManager::Actions actions()
    {
        HotkeyManager::Actions table;
        for (const HotkeyAction action : EnumCases<HotkeyAction>::values)
            table.insert(action, [this, action] { ran << action; });
        return table;
    }

    // The change goes through the store as one update, so several shortcuts can change at once;
    // nullopt means the update succeeded. By the time this returns, pending events have been
    // handled.
    void setShortcuts(const std::function<void(ShortcutSettings&)>& change)
    {
        ASSERT_EQ(store_.update([&](VantorySettings& settings) { change(settings.shortcuts); }), std::nullopt);
        settle();
    }

    // Handles pending events and returns when there are none left, without waiting for new ones.
    static void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    // Read from the model, not the manager, so the tests check what was published.
    HotkeyRegistrationStatus status(HotkeyAction action) const { return model_.registrations().status(action); }

    static HotkeyRegistrationStatus registered(const QString& text)
    {
        return HotkeyRegistrationStatus::registered(*ShortcutSyntax::parse(text));
    }

    QTemporaryDir dir_;
    KeyValueStore defaults_;
    SettingsStore store_;
    HotkeyRegistrationModel model_;
    FakeGrabber grabber_;
    QList<HotkeyAction> ran;
    // Declared last and so destroyed first, while the store, model, grabber and list it refers to
    // still exist.
    std::unique_ptr<HotkeyManager> manager_;
};

TEST_F(HotkeyManagerTest, StartTakesTheDefaultShortcutsAndPublishesThem)
{
    manager_->start();

    EXPECT_EQ(grabber_.held, (QSet<QString>{"cmd+shift+o", "cmd+shift+j"}));
    EXPECT_EQ(status(HotkeyAction::togglePopover), registered("cmd+shift+o"));
    EXPECT_EQ(status(HotkeyAction::joinNextMeeting), registered("cmd+shift+j"));
    // createMeeting and openClipboardLink have no default shortcut, so nothing is grabbed for them
    // and they read as unset, not as failed.
    EXPECT_EQ(status(HotkeyAction::createMeeting), HotkeyRegistrationStatus::unset());
    EXPECT_EQ(status(HotkeyAction::openClipboardLink), HotkeyRegistrationStatus::unset());
    EXPECT_EQ(model_.registrations(), manager_->registrations());
}

TEST_F(HotkeyManagerTest, StartingTwiceInstallsOneHandlerAndFollowsChangesOnce)
{
    manager_->start();
    manager_->start();
    EXPECT_EQ(grabber_.handlerChanges, 1);

    grabber_.calls.clear();
    setShortcuts([](ShortcutSettings& s) { s.createMeeting = QStringLiteral("ctrl+option+n"); });
    // Following the settings twice could add calls here; one grab is expected, and no release, as
    // the action had no shortcut before.
    EXPECT_EQ(grabber_.calls, QStringList{"grab ctrl+option+n"});
}

TEST_F(HotkeyManagerTest, PressesRunTheirActionAfterThePressWasHandled)
{
    manager_->start();

    grabber_.press(QStringLiteral("shift+cmd+j"));
    EXPECT_TRUE(ran.isEmpty()) << "the action must not run inside the window system's event handler";
    settle();
    EXPECT_EQ(ran, QList<HotkeyAction>{HotkeyAction::joinNextMeeting});

    ran.clear();
    grabber_.press(QStringLiteral("cmd+shift+x"));
    settle();
    EXPECT_TRUE(ran.isEmpty()) << "a shortcut no action holds runs nothing";
}

TEST_F(HotkeyManagerTest, SettingChangesReleaseAndTakeShortcuts)
{
    manager_->start();
    grabber_.calls.clear();

    // A changed key: the old grab goes before the new one comes; the unchanged shortcut is left alone.
    setShortcuts([](ShortcutSettings& s) { s.joinNextMeeting = QStringLiteral("cmd+shift+k"); });
    EXPECT_EQ(grabber_.calls, (QStringList{"ungrab cmd+shift+j", "grab cmd+shift+k"}));

    // Cleared: released and unset.
    grabber_.calls.clear();
    setShortcuts([](ShortcutSettings& s) { s.joinNextMeeting.clear(); });
    EXPECT_EQ(grabber_.calls, QStringList{"ungrab cmd+shift+k"});
    EXPECT_EQ(status(HotkeyAction::joinNextMeeting), HotkeyRegistrationStatus::unset());

    // The same shortcut written with the modifiers in another order is not taken again.
    grabber_.calls.clear();
    setShortcuts([](ShortcutSettings& s) { s.togglePopover = QStringLiteral("shift+cmd+o"); });
    EXPECT_TRUE(grabber_.calls.isEmpty());

    // Two actions swap their shortcuts in one change.
    setShortcuts([](ShortcutSettings& s) { s.joinNextMeeting = QStringLiteral("cmd+shift+j"); });
    grabber_.calls.clear();
    setShortcuts([](ShortcutSettings& s) {
        s.togglePopover = QStringLiteral("cmd+shift+j");
        s.joinNextMeeting = QStringLiteral("cmd+shift+o");
    });
    // Both releases must come before both grabs. Action by action it would be ungrab o, grab j,
    // ungrab j, grab o, and the third step would drop the j just taken for togglePopover.
    EXPECT_EQ(grabber_.calls,
              (QStringList{"ungrab cmd+shift+o", "ungrab cmd+shift+j", "grab cmd+shift+j", "grab cmd+shift+o"}));
    EXPECT_EQ(status(HotkeyAction::togglePopover), registered("cmd+shift+j"));
    // cmd+shift+o belonged to togglePopover before the swap and must now run joinNextMeeting.
    grabber_.press(QStringLiteral("cmd+shift+o"));
    settle();
    EXPECT_EQ(ran, QList<HotkeyAction>{HotkeyAction::joinNextMeeting});
}

TEST_F(HotkeyManagerTest, DuplicatesAndRefusedShortcutsReadAsFailures)
{
    grabber_.refused.insert(QStringLiteral("ctrl+option+n"));
    ASSERT_EQ(store_.update([](VantorySettings& settings) {
        settings.shortcuts.createMeeting = QStringLiteral("ctrl+option+n");
        // The same shortcut as togglePopover's default, cmd+shift+o, with the modifiers in another
        // order, to show that duplicates are found by identity and not by text.
        settings.shortcuts.openClipboardLink = QStringLiteral("shift+cmd+o");
    }),
              std::nullopt);
    manager_->start();

    const HotkeyRegistrationStatus refused = status(HotkeyAction::createMeeting);
    EXPECT_EQ(refused.failure(), HotkeyRegistrationFailure::unavailable());
    EXPECT_EQ(refused.problemMessage(), QStringLiteral("Shortcut unavailable: another app or the system is using it"));
    const HotkeyRegistrationStatus duplicate = status(HotkeyAction::openClipboardLink);
    EXPECT_EQ(duplicate.failure(), HotkeyRegistrationFailure::duplicate(HotkeyAction::togglePopover));
    EXPECT_EQ(grabber_.calls.count(QStringLiteral("grab cmd+shift+o")), 1) << "a duplicate is never grabbed";

    // Once the other application lets go, becoming active (a sync) takes it.
    grabber_.refused.clear();
    // The settings are the same as before, so sync must try a failed shortcut again and not stop
    // at finding no change.
    manager_->sync(store_.settings().shortcuts);
    EXPECT_EQ(status(HotkeyAction::createMeeting), registered("ctrl+option+n"));
}

TEST_F(HotkeyManagerTest, InASessionWithoutGlobalGrabsTheRowsSaySoRatherThanBlameAnotherApp)
{
    // The fake then refuses every grab; grabsAreGlobal lets the manager tell this from a shortcut
    // held by another application.
    grabber_.global = false;
    manager_->start();
    for (const HotkeyAction action : {HotkeyAction::togglePopover, HotkeyAction::joinNextMeeting}) {
        EXPECT_EQ(status(action).failure(), HotkeyRegistrationFailure::sessionWithoutGlobalShortcuts());
        EXPECT_EQ(status(action).problemMessage(),
                  QStringLiteral("Shortcut unavailable: this desktop session doesn't allow global shortcuts"));
    }
    EXPECT_TRUE(grabber_.held.isEmpty());
    EXPECT_TRUE(model_.registrations().sessionRefusesGlobalShortcuts());

    // With no shortcut set, none is refused, yet the session still gives no global keys.
    setShortcuts([](ShortcutSettings& shortcuts) {
        shortcuts.togglePopover.clear();
        shortcuts.joinNextMeeting.clear();
        shortcuts.createMeeting.clear();
        shortcuts.openClipboardLink.clear();
    });
    for (const HotkeyAction action : EnumCases<HotkeyAction>::values)
        EXPECT_EQ(status(action), HotkeyRegistrationStatus::unset());
    // The flag cannot be derived from failed statuses, since there are none left here.
    EXPECT_TRUE(model_.registrations().sessionRefusesGlobalShortcuts());

    // Where grabs are global, nothing says the session refuses them.
    grabber_.global = true;
    // The shortcuts are still cleared, so the flag has to change in a sync that grabs nothing.
    manager_->sync(store_.settings().shortcuts);
    EXPECT_FALSE(model_.registrations().sessionRefusesGlobalShortcuts());
}

TEST_F(HotkeyManagerTest, ASyncThatChangesNothingPublishesNothing)
{
    manager_->start();
    // Created after start, so the statuses published there are not counted.
    QSignalSpy published(&model_, &HotkeyRegistrationModel::registrationsChanged);
    manager_->sync(store_.settings().shortcuts);
    EXPECT_EQ(published.count(), 0);
}

TEST_F(HotkeyManagerTest, RecordingReleasesEveryShortcutAndItsEndTakesTheCurrentOnes)
{
    manager_->start();
    const HotkeyRegistrations before = model_.registrations();

    // Recordings are counted: two begins need two ends before shortcuts are taken again.
    model_.beginRecording();
    model_.beginRecording();
    settle();
    EXPECT_TRUE(grabber_.held.isEmpty());
    EXPECT_TRUE(model_.registrations().isSuspended());
    EXPECT_EQ(status(HotkeyAction::togglePopover), before.status(HotkeyAction::togglePopover))
        << "the window keeps showing the shortcuts while recording";

    // Recorded meanwhile: not taken while a recorder is still recording.
    setShortcuts([](ShortcutSettings& s) { s.togglePopover = QStringLiteral("cmd+shift+p"); });
    model_.endRecording();
    settle();
    EXPECT_TRUE(grabber_.held.isEmpty());

    model_.endRecording();
    settle();
    // cmd+shift+p was set during the recording: its end takes the settings of that moment, not the
    // set released at the beginning.
    EXPECT_EQ(grabber_.held, (QSet<QString>{"cmd+shift+p", "cmd+shift+j"}));
    EXPECT_FALSE(model_.registrations().isSuspended());
    EXPECT_EQ(status(HotkeyAction::togglePopover), registered("cmd+shift+p"));
}

TEST_F(HotkeyManagerTest, StartingWhileRecordingTakesNothing)
{
    // Begun before start, so start has to look at the recording state and not just at later
    // changes.
    model_.beginRecording();
    manager_->start();
    EXPECT_TRUE(grabber_.held.isEmpty());
    EXPECT_TRUE(model_.registrations().isSuspended());

    model_.endRecording();
    settle();
    EXPECT_EQ(grabber_.held, (QSet<QString>{"cmd+shift+o", "cmd+shift+j"}));
}

TEST_F(HotkeyManagerTest, StopReleasesEverythingAndStopsFollowing)
{
    manager_->start();
    manager_->stop();

    EXPECT_TRUE(grabber_.held.isEmpty());
    EXPECT_EQ(model_.registrations(), HotkeyRegistrations());
    EXPECT_FALSE(grabber_.handler) << "the press handler is removed";

    grabber_.calls.clear();
    setShortcuts([](ShortcutSettings& s) { s.createMeeting = QStringLiteral("ctrl+option+n"); });
    model_.beginRecording();
    settle();
    EXPECT_TRUE(grabber_.calls.isEmpty());
    // Evens out the begin above; recordings are counted, and the restart below would otherwise
    // find one still open.
    model_.endRecording();

    // Stopped while recording: nothing is held, the statuses still go back to unset.
    manager_->start();
    model_.beginRecording();
    settle();
    manager_->stop();
    EXPECT_TRUE(grabber_.held.isEmpty());
    EXPECT_EQ(model_.registrations(), HotkeyRegistrations());
    model_.endRecording();
    settle();

    // Started again: takes the shortcuts of now.
    manager_->start();
    // ctrl+option+n was set while the manager was stopped and ignored then; the new start picks it
    // up.
    EXPECT_EQ(grabber_.held, (QSet<QString>{"cmd+shift+o", "cmd+shift+j", "ctrl+option+n"}));
}

// A Wayland-only session (no DISPLAY) and a display with no server behind it.
TEST(HotkeyManagerWithoutX11, EveryShortcutIsUnavailableAndNothingFails)
{
    // Display 31999 stands for one with no server; a socket of that number would make the checks
    // below meaningless.
    ASSERT_FALSE(QFile::exists(QStringLiteral("/tmp/.X11-unix/X31999")));
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    // Unset just for the open() below, which is given no display name.
    qunsetenv("DISPLAY");
    std::unique_ptr<X11Connection> withoutDisplay = X11Connection::open();
    qputenv("DISPLAY", savedDisplay);
    EXPECT_EQ(withoutDisplay, nullptr);
    EXPECT_EQ(X11Connection::open(QByteArray(":31999")), nullptr);

    QTemporaryDir dir;
    KeyValueStore defaults(dir.path() + QStringLiteral("/defaults.json"));
    SettingsStore store(defaults);
    HotkeyRegistrationModel model;
    // A null connection is what open returned above; grabber and labels must accept it, and the
    // manager must run through start, recording and stop with it.
    X11KeyGrabber grabber(nullptr);
    KeyboardLayoutKeyLabel labels(nullptr);
    HotkeyManager manager(store, model, grabber, {});
    manager.start();

    // Without a window system no application has global keys: nothing else is to blame.
    for (const HotkeyAction action : {HotkeyAction::togglePopover, HotkeyAction::joinNextMeeting}) {
        EXPECT_EQ(model.registrations().status(action).problemMessage(),
                  QStringLiteral("Shortcut unavailable: this desktop session doesn't allow global shortcuts"));
    }
    EXPECT_EQ(model.registrations().status(HotkeyAction::createMeeting), HotkeyRegistrationStatus::unset());
    EXPECT_EQ(labels.label(*ShortcutKeyCodes::keyCode(u"q")), std::nullopt);
    model.beginRecording();
    model.endRecording();
    QCoreApplication::processEvents();
    manager.stop();
    EXPECT_EQ(model.registrations(), HotkeyRegistrations());
}

TEST_F(HotkeyManagerTest, ADestroyedManagerReceivesNoPresses)
{
    manager_->start();
    grabber_.press(QStringLiteral("cmd+shift+o"));
    // The press has queued its action but no settle has run it yet; destroying the manager must
    // both remove the handler and cancel that queued run.
    manager_.reset();
    EXPECT_FALSE(grabber_.handler);
    settle();
    EXPECT_TRUE(ran.isEmpty()) << "a press queued before the manager went runs nothing";
}

} // namespace
} // namespace vantory
