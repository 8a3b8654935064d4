/*
 * Drives the hot key code from both ends of a real X server: one client presses keys and probes
 * which combinations are still free, while the application's connection, grabber and manager
 * react. Shortcuts reach the manager through the settings store, its results are read back from
 * the registration model, and the actions it runs collect in a list that each press clears first.
 * Since an X server refuses a key grab that another client already holds, a probe that fails shows
 * that the application has the combination. Keys are named by XKB place, such as AD09, so the
 * tests can switch the layout and still press the same physical key.
 */
#include "Platform/X11/KeyboardLayoutKeyLabel.h"
#include "Platform/X11/Server/X11HotkeyFixture.h"
#include "Platform/X11/Server/X11TestClient.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyGrabber.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "SettingsCore/Shortcuts/ShortcutKeyCodes.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/App/HotkeyManager.h"
#include "Vantory/Preferences/ShortcutRecorder.h"

#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <memory>

namespace vantory {
namespace {

using test::X11TestClient;

// The application's side (connection, grabber, manager) against a private Xvfb, with another
// client that presses keys and grabs keys of its own.
class X11HotkeyTest : public test::X11HotkeyFixture {
protected:
    // The modifier masks are read from the grabber because the server's modifier map decides which
    // bit stands for Super or Num Lock.
    void SetUp() override
    {
        openHotkeys();
        // A skip or a fatal assertion inside openHotkeys ends that function alone, so it has to be
        // checked here before the grabber is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        const X11KeyGrabber::ModifierMasks masks = grabber_->modifierMasks();
        super_ = masks.super;
        numLock_ = masks.numLock;
    }

    // The event loop runs once after the update, so whatever the change has queued is handled
    // before the caller looks at grabs or status. A failed assertion leaves this helper but not
    // the test that called it.
    void setShortcuts(const std::function<void(ShortcutSettings&)>& change)
    {
        ASSERT_EQ(store_.update([&](VantorySettings& settings) { change(settings.shortcuts); }), std::nullopt);
        QCoreApplication::processEvents();
    }

    // Presses the chord and returns the actions it ran: all of them, a second one that must not run
    // too. The server has handled the presses when chord returns.
    QList<HotkeyAction> press(const QList<const char*>& places)
    {
        // Clearing first makes the result belong to this press alone; actions from an earlier
        // press would otherwise be counted again.
        ran_.clear();
        client_.chord(places);
        waitForApplicationConnection();
        return ran_;
    }

    HotkeyRegistrationStatus status(HotkeyAction action) const { return model_.registrations().status(action); }

    quint16 super_ = 0;
    quint16 numLock_ = 0;
};

// Places on a US keyboard: AD09 is the ninth key of the upper letter row, O, and AC07 the seventh
// of the home row, J.
const QList<const char*> superShiftO{"LWIN", "LFSH", "AD09"};
const QList<const char*> superShiftJ{"LWIN", "LFSH", "AC07"};

TEST_F(X11HotkeyTest, DefaultShortcutsFireTheirActionsWhateverTheLockKeys)
{
    // With a mask of 0 the Num Lock case would expect the same state as the case without locks and
    // prove nothing.
    ASSERT_NE(numLock_, 0) << "the server's modifier map has Num Lock";
    manager_->start();
    ASSERT_TRUE(status(HotkeyAction::togglePopover).isRegistered());
    ASSERT_TRUE(status(HotkeyAction::joinNextMeeting).isRegistered());

    const struct {
        const char* name;
        QList<const char*> lockKeys;
        // The state expected once the keys are tapped. If Num Lock were 0x10, both locks together
        // would be 0x10 | 0x02 = 0x12.
        quint16 lockState;
    } cases[] = {
        {"no lock", {}, 0},
        {"Num Lock", {"NMLK"}, numLock_},
        {"Caps Lock", {"CAPS"}, XCB_MOD_MASK_LOCK},
        {"Num Lock and Caps Lock", {"NMLK", "CAPS"}, quint16(numLock_ | XCB_MOD_MASK_LOCK)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* lock : c.lockKeys)
            client_.tap(lock);
        // Proves that the taps really switched the locks on; other modifier bits are masked out of
        // the comparison.
        ASSERT_EQ(client_.modifierState() & (numLock_ | XCB_MOD_MASK_LOCK), c.lockState);

        EXPECT_EQ(press(superShiftO), QList<HotkeyAction>{HotkeyAction::togglePopover});
        EXPECT_EQ(press(superShiftJ), QList<HotkeyAction>{HotkeyAction::joinNextMeeting});
        // Another combination of the same key is not the shortcut.
        EXPECT_EQ(press({"LWIN", "AD09"}), QList<HotkeyAction>{});

        // Lock keys toggle, so a second tap switches them off and the next case starts without
        // locks.
        for (const char* lock : c.lockKeys)
            client_.tap(lock);
    }
}

TEST_F(X11HotkeyTest, AHeldShortcutRunsItsActionOnce)
{
    manager_->start();
    // Held past the server's auto-repeat delay: the key repeats meanwhile.
    ASSERT_TRUE(client_.holdUntilRepeated(superShiftO, 30'000)) << "the key was never repeated";
    // The repeats must have been handled before the count is checked, or a second run of the
    // action could still be on its way.
    waitForApplicationConnection();
    EXPECT_EQ(ran_, QList<HotkeyAction>{HotkeyAction::togglePopover});

    // Released: the next press runs it again.
    EXPECT_EQ(press(superShiftO), QList<HotkeyAction>{HotkeyAction::togglePopover});
}

TEST_F(X11HotkeyTest, ACombinationAnotherClientHoldsIsUnavailable)
{
    // The other client holds only the Num Lock variant of Super+Control+N.
    ASSERT_TRUE(client_.grab("AB06", quint16(super_ | XCB_MOD_MASK_CONTROL | numLock_)));
    // AB06 is the N key. The shortcut is set after the other client's grab and before start, so
    // the first registration already meets the conflict.
    setShortcuts([](ShortcutSettings& s) { s.createMeeting = QStringLiteral("cmd+ctrl+n"); });
    manager_->start();

    const HotkeyRegistrationStatus refused = status(HotkeyAction::createMeeting);
    EXPECT_EQ(refused.failure(), HotkeyRegistrationFailure::unavailable());
    EXPECT_EQ(refused.problemMessage(), QStringLiteral("Shortcut unavailable: another app or the system is using it"));
    // Held whole or not at all: the variants the server granted were given back.
    EXPECT_TRUE(client_.canGrab("AB06", quint16(super_ | XCB_MOD_MASK_CONTROL)));
    EXPECT_TRUE(client_.canGrab("AB06", quint16(super_ | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK)));
    // One refused shortcut does not hold back the others.
    EXPECT_TRUE(status(HotkeyAction::togglePopover).isRegistered());

    // Once the other client lets go, the next sync (the application becoming active) takes it.
    client_.ungrab("AB06", quint16(super_ | XCB_MOD_MASK_CONTROL | numLock_));
    // The settings are the same as before, so a sync has to retry a refused shortcut even when its
    // text has not changed.
    manager_->sync(store_.settings().shortcuts);
    EXPECT_TRUE(status(HotkeyAction::createMeeting).isRegistered());
    EXPECT_FALSE(client_.canGrab("AB06", quint16(super_ | XCB_MOD_MASK_CONTROL)));
    EXPECT_EQ(press({"LWIN", "LCTL", "AB06"}), QList<HotkeyAction>{HotkeyAction::createMeeting});
}

TEST_F(X11HotkeyTest, ClearingAShortcutReleasesItsGrab)
{
    manager_->start();
    const quint16 superShift = super_ | XCB_MOD_MASK_SHIFT;
    // Shows that the grab is held to begin with; without this, the free combinations found below
    // would say nothing about clearing.
    ASSERT_FALSE(client_.canGrab("AC07", superShift));

    setShortcuts([](ShortcutSettings& s) { s.joinNextMeeting.clear(); });
    EXPECT_EQ(status(HotkeyAction::joinNextMeeting), HotkeyRegistrationStatus::unset());
    const quint16 capsLock = XCB_MOD_MASK_LOCK;
    // An X key grab matches the exact modifier state, so every mix of the two locks is a grab of
    // its own: none, Caps, Num and both. One left behind would keep the key from other clients
    // while that lock is on.
    for (const quint16 locks : {quint16(0), capsLock, numLock_, quint16(numLock_ | capsLock)})
        EXPECT_TRUE(client_.canGrab("AC07", quint16(superShift | locks))) << locks;
    EXPECT_EQ(press(superShiftJ), QList<HotkeyAction>{});
    EXPECT_FALSE(client_.canGrab("AD09", superShift)) << "the other shortcut stays held";
}

TEST_F(X11HotkeyTest, RecordingReleasesEveryGrabAndItsEndTakesTheCurrentSettings)
{
    manager_->start();
    const quint16 superShift = super_ | XCB_MOD_MASK_SHIFT;

    model_.beginRecording();
    // Suspension is not expected at once: the wait runs the event loop until the model reports it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return model_.registrations().isSuspended(); }, 2000));
    EXPECT_TRUE(client_.canGrab("AD09", superShift));
    EXPECT_TRUE(client_.canGrab("AC07", superShift));
    EXPECT_EQ(press(superShiftO), QList<HotkeyAction>{});

    // Recorded meanwhile.
    setShortcuts([](ShortcutSettings& s) { s.togglePopover = QStringLiteral("cmd+shift+p"); });
    // AD10 is the P key. The new shortcut is stored, but nothing is grabbed while recording lasts.
    EXPECT_TRUE(client_.canGrab("AD10", superShift));

    model_.endRecording();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model_.registrations().isSuspended(); }, 2000));
    EXPECT_FALSE(client_.canGrab("AD10", superShift));
    EXPECT_TRUE(client_.canGrab("AD09", superShift)) << "the old shortcut is not taken again";
    EXPECT_EQ(press({"LWIN", "LFSH", "AD10"}), QList<HotkeyAction>{HotkeyAction::togglePopover});
    EXPECT_EQ(press(superShiftJ), QList<HotkeyAction>{HotkeyAction::joinNextMeeting});
}

TEST_F(X11HotkeyTest, StopReleasesEveryGrab)
{
    manager_->start();
    manager_->stop();
    const quint16 superShift = super_ | XCB_MOD_MASK_SHIFT;
    EXPECT_TRUE(client_.canGrab("AD09", superShift));
    EXPECT_TRUE(client_.canGrab("AC07", quint16(superShift | numLock_)));
    EXPECT_EQ(press(superShiftO), QList<HotkeyAction>{});
}

TEST_F(X11HotkeyTest, InAWaylandSessionTheXServerIsNotAskedForGlobalGrabs)
{
    // Either variable alone must be enough to mark the session as Wayland, so each gets a turn.
    for (const char* variable : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
        SCOPED_TRACE(variable);
        const QByteArray saved = qgetenv(variable);
        qputenv(variable, qstrcmp(variable, "WAYLAND_DISPLAY") == 0 ? "wayland-0" : "wayland");
        // The variable holds its Wayland value only while the grabber is constructed, so the
        // session has to be judged in the constructor and remembered.
        X11KeyGrabber waylandGrabber(connection_.get());
        qputenv(variable, saved);
        HotkeyRegistrationModel model;
        HotkeyManager manager(store_, model, waylandGrabber, {});
        manager.start();
        EXPECT_FALSE(waylandGrabber.grabsAreGlobal());
        for (const HotkeyAction action : {HotkeyAction::togglePopover, HotkeyAction::joinNextMeeting}) {
            EXPECT_EQ(model.registrations().status(action).problemMessage(),
                      QStringLiteral("Shortcut unavailable: this desktop session doesn't allow global shortcuts"));
        }
        // The fixture's own manager is not started in this test, so a grab found here could not be
        // put down to it.
        EXPECT_TRUE(client_.canGrab("AD09", quint16(super_ | XCB_MOD_MASK_SHIFT)));
        manager.stop();
    }
}

TEST_F(X11HotkeyTest, KeyCapsFollowTheLayoutAndShortcutsKeepTheirPlace)
{
    KeyboardLayoutKeyLabel labels(connection_.get());
    const quint16 q = *ShortcutKeyCodes::keyCode(u"q");
    EXPECT_EQ(labels.label(q), QStringLiteral("Q"));
    setShortcuts([](ShortcutSettings& s) { s.createMeeting = QStringLiteral("cmd+q"); });
    manager_->start();

    // The spy is in place before the layout changes, so the signal cannot slip by unseen.
    QSignalSpy relabelled(&labels, &KeyboardLayoutKeyLabel::layoutChanged);
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("fr")}), 0);
    ASSERT_TRUE(relabelled.wait(5000));
    // The rest of what the new layout sent (it has been sent: setxkbmap has ended).
    waitForApplicationConnection();

    // Each key is written as the US layout names its place, with the label the French layout
    // prints there: the place "q" shows A, and "a" shows Q.
    const struct {
        const char* key;
        const char* label;
    } french[] = {{"q", "A"}, {"a", "Q"}, {"w", "Z"}, {";", "M"}, {"[", "^"}, {"1", "&"}};
    for (const auto& c : french) {
        const quint16 keyCode = *ShortcutKeyCodes::keyCode(QString::fromUtf8(c.key));
        EXPECT_EQ(labels.label(keyCode), QString::fromUtf8(c.label)) << c.key;
    }

    // A key press names the same place whatever the layout prints on it.
    EXPECT_EQ(labels.keyCode(client_.keycode("AD01")), q);
    // A modifier key names no place that a shortcut could use as its key.
    EXPECT_EQ(labels.keyCode(client_.keycode("LWIN")), std::nullopt);

    // The shortcut names the place, which now prints A.
    EXPECT_EQ(press({"LWIN", "AD01"}), QList<HotkeyAction>{HotkeyAction::createMeeting});
    EXPECT_EQ(press(superShiftO), QList<HotkeyAction>{HotkeyAction::togglePopover});

    // The layout belongs to the X server and would outlast this test, so US is put back and the
    // wait confirms that it has arrived.
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return labels.label(q) == QStringLiteral("Q"); }, 5000));
}

TEST_F(X11HotkeyTest, AnOpenRecorderRelabelsItsKeyCapAndRecordsTheKeysPlace)
{
    // Declared before the recorder, which keeps using it through a pointer, so that it is
    // destroyed after it.
    KeyboardLayoutKeyLabel labels(connection_.get());
    auto recorder = std::make_unique<ShortcutRecorder>(HotkeyAction::createMeeting, model_, &labels);
    // Super+Q: "cmd" is the Super key.
    recorder->setText(QStringLiteral("cmd+q"));
    recorder->show();
    EXPECT_EQ(recorder->buttonText(), QStringLiteral("Super+Q"));

    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("fr")}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->buttonText() == QStringLiteral("Super+A"); }, 5000))
        << recorder->buttonText().toStdString();
    EXPECT_EQ(recorder->recordButton()->text(), QStringLiteral("Super+A"));

    // Super with the key right of Tab, which prints A now, records the place "q".
    QStringList edits;
    QObject::connect(recorder.get(), &ShortcutRecorder::textEdited, [&](const QString& text) { edits << text; });
    // Started before recording begins, so that there are grabs to release and later take back.
    manager_->start();
    recorder->startRecording();
    ASSERT_TRUE(QTest::qWaitFor([this] { return model_.registrations().isSuspended(); }, 2000));
    EXPECT_TRUE(client_.canGrab("AD09", quint16(super_ | XCB_MOD_MASK_SHIFT))) << "no hot key while recording";
    // The event carries two answers: Qt::Key_A is what the French layout types, and the native
    // scan code is the keycode of AD01. The expected "cmd+q" comes from the scan code; going by
    // the Qt key would give "cmd+a".
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::MetaModifier, client_.keycode("AD01"), 0, 0);
    QCoreApplication::sendEvent(recorder->recordButton(), &press);
    EXPECT_EQ(edits, QStringList{QStringLiteral("cmd+q")});
    // One complete combination ends the recording without a call to stop it.
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(model_.activeRecorderCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model_.registrations().isSuspended(); }, 2000));
    EXPECT_FALSE(client_.canGrab("AD09", quint16(super_ | XCB_MOD_MASK_SHIFT)));

    // Destroyed while recording: the hot keys come back.
    recorder->startRecording();
    ASSERT_TRUE(QTest::qWaitFor([this] { return model_.registrations().isSuspended(); }, 2000));
    recorder.reset();
    // The destructor itself must sign the recorder off, as the count is checked with no event loop
    // in between; taking the grabs back may need the wait that follows.
    EXPECT_EQ(model_.activeRecorderCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model_.registrations().isSuspended(); }, 2000));
    EXPECT_FALSE(client_.canGrab("AD09", quint16(super_ | XCB_MOD_MASK_SHIFT)));

    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}), 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return labels.label(*ShortcutKeyCodes::keyCode(u"q")) == QStringLiteral("Q"); }, 5000));
}

} // namespace
} // namespace vantory
