/*
 * Drives ShortcutRecorder widgets in a real, active dialog and checks how a recording starts, what
 * each key does to it and what ends it. The two recorders share one HotkeyRegistrationModel, which
 * counts the recordings under way and hands the recorders the registration problems they show.
 * Keys and clicks go in through QTest, mostly aimed at other widgets of the dialog, so the tests
 * also cover which input the recorder takes and which still reaches its target. Edits of the first
 * recorder are collected through its textEdited signal, and the count must be back at 0 when a
 * test finishes.
 */
#include "Vantory/Preferences/ShortcutRecorder.h"

#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "SettingsCore/Shortcuts/ShortcutSyntax.h"
#include "TestSupport/Screenshots.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// A dialog with a default button, as the preferences' sheets have, and two recorders.
class ShortcutRecorderTests : public ::testing::Test {
protected:
    // Leaves the dialog shown and active, with a valid shortcut in both recorders. The wait at the
    // end matters because a recorder stops recording when another window becomes active; if it
    // fails, the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        dialog.setWindowTitle(u"Shortcuts"_s);
        auto* layout = new QVBoxLayout(&dialog);
        toggle = new ShortcutRecorder(HotkeyAction::togglePopover, model, nullptr, &dialog);
        join = new ShortcutRecorder(HotkeyAction::joinNextMeeting, model, nullptr, &dialog);
        label = new QLabel(u"Press a key"_s, &dialog);
        ok = new QPushButton(u"OK"_s, &dialog);
        // Makes Return visible to the tests: a Return that gets past a recorder presses OK, which
        // accepts the dialog and changes its result.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(toggle);
        layout->addWidget(join);
        layout->addWidget(label);
        layout->addWidget(ok);
        toggle->setText(u"cmd+shift+o"_s);
        join->setText(u"cmd+shift+j"_s);
        // Only this recorder's edits are collected, so an empty list says nothing about the other
        // one.
        QObject::connect(toggle, &ShortcutRecorder::textEdited, [this](const QString& text) { edits << text; });
        dialog.resize(360, 160);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    void TearDown() override
    {
        // Every way out of recording gave the count back.
        EXPECT_EQ(model.activeRecorderCount(), 0);
    }

    // A click as the window system delivers it: the window picks the widget under the pointer.
    void click(QWidget* target, Qt::MouseButton button = Qt::LeftButton)
    {
        // The click goes to the dialog's native window, so the dialog must have been shown and the
        // target must be laid out and visible there. A hidden target would send the click to
        // whatever lies at that point.
        const QPoint at = target->mapTo(&dialog, target->rect().center());
        QTest::mouseClick(dialog.windowHandle(), button, {}, at);
        QCoreApplication::processEvents();
    }

    // Declared before the dialog, so it is destroyed after it: the recorders are the dialog's
    // children and still have the model while they are torn down.
    HotkeyRegistrationModel model;
    QDialog dialog;
    ShortcutRecorder* toggle = nullptr;
    ShortcutRecorder* join = nullptr;
    QLabel* label = nullptr;
    QPushButton* ok = nullptr;
    QStringList edits;
};

TEST_F(ShortcutRecorderTests, KeyPressesWhileRecording)
{
    // The first three outcomes end the recording: cancelled keeps the old text, cleared stores an
    // empty one, recorded stores the new keys. The last two keep it running, beeped with one
    // keyRejected signal and ignored without any.
    enum Outcome { cancelled, cleared, recorded, beeped, ignored };
    // Meta is stored as cmd, Control as ctrl and Alt as option, in the fixed order cmd, ctrl,
    // option, shift, then the key. Shift alone is not enough to make a shortcut: Shift+A beeps,
    // while Meta+Shift+O is recorded. Escape and Delete keep their meaning when modifiers are
    // held.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Outcome outcome;
        QString text; // what a recorded key stores
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, cancelled, {}},
        {Qt::Key_Escape, Qt::MetaModifier, cancelled, {}},
        {Qt::Key_Backspace, Qt::NoModifier, cleared, {}},
        {Qt::Key_Delete, Qt::NoModifier, cleared, {}},
        {Qt::Key_Delete, Qt::MetaModifier | Qt::ShiftModifier, cleared, {}},
        {Qt::Key_O, Qt::MetaModifier | Qt::ShiftModifier, recorded, u"cmd+shift+o"_s},
        {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, recorded, u"ctrl+option+k"_s},
        {Qt::Key_BracketLeft, Qt::MetaModifier, recorded, u"cmd+["_s},
        {Qt::Key_1, Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, recorded,
         u"cmd+ctrl+option+shift+1"_s},
        {Qt::Key_A, Qt::ShiftModifier, beeped, {}},
        {Qt::Key_A, Qt::NoModifier, beeped, {}},
        {Qt::Key_F5, Qt::MetaModifier, beeped, {}},
        {Qt::Key_Left, Qt::MetaModifier, beeped, {}},
        {Qt::Key_Space, Qt::MetaModifier, beeped, {}},
        {Qt::Key_Tab, Qt::NoModifier, beeped, {}},
        // Return goes no further than the recorder: the dialog's default button stays unpressed.
        {Qt::Key_Return, Qt::NoModifier, beeped, {}},
        {Qt::Key_Enter, Qt::MetaModifier, beeped, {}},
        // X11 reports a modifier pressed alone; the recorder waits for the key that comes with it.
        {Qt::Key_Shift, Qt::ShiftModifier, ignored, {}},
        {Qt::Key_Meta, Qt::MetaModifier, ignored, {}},
        {Qt::Key_Super_L, Qt::MetaModifier, ignored, {}},
        {Qt::Key_Control, Qt::ControlModifier, ignored, {}},
        {Qt::Key_Alt, Qt::AltModifier, ignored, {}},
        {Qt::Key_CapsLock, Qt::NoModifier, ignored, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // Starts each case from a text that no case records, so a stored result always differs
        // from the old one. The Meta+Shift+O case would otherwise match the text given in SetUp
        // and prove nothing.
        toggle->setText(u"cmd+shift+j"_s);
        edits.clear();
        toggle->startRecording();
        ASSERT_TRUE(toggle->isRecording());
        EXPECT_EQ(model.activeRecorderCount(), 1);
        QSignalSpy beeps(toggle, &ShortcutRecorder::keyRejected);
        // Sent to the default button, which has the focus in a dialog.
        QTest::keyClick(ok, c.key, c.modifiers);

        const bool stillRecording = c.outcome == beeped || c.outcome == ignored;
        EXPECT_EQ(toggle->isRecording(), stillRecording);
        EXPECT_EQ(model.activeRecorderCount(), stillRecording ? 1 : 0);
        // A key click is a press and a release, so a count of exactly 1 also shows that the
        // release does not beep again.
        EXPECT_EQ(beeps.size(), c.outcome == beeped ? 1 : 0);
        switch (c.outcome) {
        case cleared:
            EXPECT_EQ(edits, QStringList{QString()});
            EXPECT_EQ(toggle->text(), QString());
            break;
        case recorded:
            EXPECT_EQ(edits, QStringList{c.text});
            EXPECT_EQ(toggle->text(), c.text);
            break;
        default:
            EXPECT_EQ(edits, QStringList{});
            EXPECT_EQ(toggle->text(), u"cmd+shift+j"_s);
        }
        // Escape must not close the dialog either. The result alone could not tell, since a
        // rejected dialog has the same result as one nobody has answered; the visibility does.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Ends the beeped and ignored cases, which are still recording. For the others it is a
        // second stop, and it must not lower the count again, or the next case would not see 1
        // after starting.
        toggle->stopRecording();
    }
    // Not recording, Return reaches the default button again.
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ShortcutRecorderTests, TheButtonReadsTheShortcutOrWhatToDo)
{
    // The button names keys as the Linux desktop does while the stored text keeps its own words:
    // cmd reads Super and option reads Alt.
    EXPECT_EQ(toggle->buttonText(), u"Super+Shift+O"_s);
    EXPECT_FALSE(toggle->removeButton()->isHidden());
    EXPECT_EQ(toggle->problemText(), std::nullopt);
    EXPECT_EQ(toggle->recordButton()->accessibleName(), u"Show or hide Vantory"_s);
    EXPECT_EQ(toggle->removeButton()->accessibleName(), u"Remove shortcut for Show or hide Vantory"_s);
    EXPECT_EQ(toggle->removeButton()->toolTip(), u"Remove shortcut"_s);
    test::saveScreenshot(dialog.grab().toImage(), u"ShortcutRecorder-idle"_s);

    click(toggle->recordButton());
    ASSERT_TRUE(toggle->isRecording());
    EXPECT_EQ(toggle->buttonText(), u"Type shortcut…"_s);
    EXPECT_TRUE(toggle->removeButton()->isHidden());
    test::saveScreenshot(dialog.grab().toImage(), u"ShortcutRecorder-recording"_s);

    QTest::keyClick(toggle->recordButton(), Qt::Key_K, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_EQ(toggle->text(), u"cmd+option+k"_s);
    EXPECT_EQ(toggle->buttonText(), u"Super+Alt+K"_s);
    test::saveScreenshot(dialog.grab().toImage(), u"ShortcutRecorder-recorded"_s);

    // Text of nothing but white space counts as no shortcut, with nothing to remove and no
    // problem. Text that does not parse also reads Record Shortcut, but keeps the remove button so
    // that the user can get rid of it. The order of modifiers in the text does not affect the
    // label.
    const struct {
        QString text;
        QString button;
        bool removable;
        std::optional<QString> problem;
    } texts[] = {
        {u""_s, u"Record Shortcut"_s, false, std::nullopt},
        {u" \n "_s, u"Record Shortcut"_s, false, std::nullopt},
        {u"ctrl+option+shift+cmd+k"_s, u"Super+Ctrl+Alt+Shift+K"_s, true, std::nullopt},
        {u"hyper+o"_s, u"Record Shortcut"_s, true, u"This shortcut isn't valid. Record a new one."_s},
        {u"shift+o"_s, u"Record Shortcut"_s, true, u"This shortcut isn't valid. Record a new one."_s},
    };
    for (const auto& t : texts) {
        toggle->setText(t.text);
        EXPECT_EQ(toggle->buttonText(), t.button) << t.text.toStdString();
        EXPECT_EQ(!toggle->removeButton()->isHidden(), t.removable) << t.text.toStdString();
        EXPECT_EQ(toggle->problemText(), t.problem) << t.text.toStdString();
    }
    toggle->setText(u"hyper+o"_s);
    test::saveScreenshot(dialog.grab().toImage(), u"ShortcutRecorder-invalid"_s);

    // Removing writes the empty text; showing a text never counts as an edit.
    edits.clear();
    click(toggle->removeButton());
    // The invalid text already read Record Shortcut, so the button looks the same before and
    // after; the single empty edit is what proves the removal.
    EXPECT_EQ(edits, QStringList{QString()});
    EXPECT_EQ(toggle->buttonText(), u"Record Shortcut"_s);
}

TEST_F(ShortcutRecorderTests, ARegistrationProblemShowsOnlyUnderTheShortcutItBelongsTo)
{
    HotkeyRegistrations registrations;
    // Both actions ask for the same keys, written in a different order. The register callback
    // reports no failure, so the only problem left is the duplicate, and it goes to the second
    // action, naming the first.
    registrations.sync(
        ShortcutSettings{u"cmd+shift+j"_s, u"shift+cmd+j"_s, {}, {}},
        [](HotkeyAction, const ShortcutComponents&) { return std::optional<HotkeyRegistrationFailure>(); },
        [](HotkeyAction) {});
    model.setRegistrations(registrations);
    const QString duplicate = u"Shortcut unavailable: already used by “Show or hide Vantory”"_s;

    join->setText(u"shift+cmd+j"_s);
    EXPECT_EQ(join->problemText(), duplicate);
    EXPECT_EQ(toggle->problemText(), std::nullopt);
    // The registrations are not synced again here. The message goes because the text shown no
    // longer means the keys the problem was found for, and it returns below once the keys match.
    join->setText(u"cmd+shift+k"_s);
    EXPECT_EQ(join->problemText(), std::nullopt);
    // The same keys with the modifiers in another order.
    join->setText(u"cmd+shift+j"_s);
    EXPECT_EQ(join->problemText(), duplicate);
    test::saveScreenshot(dialog.grab().toImage(), u"ShortcutRecorder-problem"_s);

    // The recorder's text stays as it is, so this shows that the problem follows the model and is
    // not kept from the last setText.
    model.setRegistrations(HotkeyRegistrations());
    EXPECT_EQ(join->problemText(), std::nullopt);
}

TEST_F(ShortcutRecorderTests, AClickEndsRecordingAndReachesWhatWasClicked)
{
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    toggle->startRecording();
    click(ok);
    EXPECT_FALSE(toggle->isRecording());
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_EQ(model.activeRecorderCount(), 0);
    // Accepting the dialog hid it, and the recordings that follow need it visible and active
    // again.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // A right click on a label ends it too.
    toggle->startRecording();
    click(label, Qt::RightButton);
    EXPECT_FALSE(toggle->isRecording());

    // A click on another recorder's button ends this recording and starts that one: the count
    // never drops to 0 on the way, so no hot key comes back in between.
    QList<int> counts;
    QObject::connect(&model, &HotkeyRegistrationModel::activeRecorderCountChanged, [&](int n) { counts << n; });
    toggle->startRecording();
    click(join->recordButton());
    EXPECT_FALSE(toggle->isRecording());
    EXPECT_TRUE(join->isRecording());
    EXPECT_EQ(model.activeRecorderCount(), 1);
    QTest::keyClick(join->recordButton(), Qt::Key_Escape);
    EXPECT_EQ(counts, (QList<int>{1, 0, 1, 0}));
    EXPECT_FALSE(join->isRecording());

    // A click on its own button while recording ends it and starts no new recording, neither at once
    // nor from what the click left queued: an event posted after the click is handled after that.
    toggle->startRecording();
    click(toggle->recordButton());
    EXPECT_FALSE(toggle->isRecording());
    bool queuedWorkDone = false;
    QMetaObject::invokeMethod(
        &dialog, [&queuedWorkDone] { queuedWorkDone = true; }, Qt::QueuedConnection);
    // The wait runs the event loop and returns as soon as the flag is set; the minute is only an
    // upper limit for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedWorkDone; }, 60'000));
    EXPECT_FALSE(toggle->isRecording());
    // The button takes clicks again afterwards.
    click(toggle->recordButton());
    EXPECT_TRUE(toggle->isRecording());
    // Without this the last recording would still be counted, and TearDown would fail.
    toggle->stopRecording();
    EXPECT_EQ(edits, QStringList{});
}

TEST_F(ShortcutRecorderTests, LosingTheFocusHidingOrDisablingEndsRecording)
{
    toggle->startRecording();
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(toggle->isRecording());
    other.hide();
    // Makes the dialog active again, so that the recordings below end by disabling and hiding and
    // not by a lost activation.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    toggle->startRecording();
    toggle->setEnabled(false);
    EXPECT_FALSE(toggle->isRecording());
    // A disabled recorder refuses to start, so the count cannot be taken by a control the user
    // cannot operate.
    toggle->startRecording();
    EXPECT_FALSE(toggle->isRecording());
    toggle->setEnabled(true);

    toggle->startRecording();
    // Hides the window and not the recorder itself: being hidden along with a parent ends the
    // recording too.
    dialog.hide();
    EXPECT_FALSE(toggle->isRecording());
    EXPECT_EQ(model.activeRecorderCount(), 0);
}

TEST_F(ShortcutRecorderTests, DestroyingARecordingRecorderGivesTheCountBackAndTheKeysToTheWindow)
{
    toggle->startRecording();
    // Starting from code, unlike a click on the other button, leaves the first recording running,
    // so the model has to hold a count and not a mere flag.
    join->startRecording();
    EXPECT_EQ(model.activeRecorderCount(), 2);
    // Deleting a child takes it out of the dialog, so the dialog does not delete it again. Both
    // pointers dangle from here on, and TearDown must keep to the model.
    delete toggle;
    EXPECT_EQ(model.activeRecorderCount(), 1);
    delete join;
    EXPECT_EQ(model.activeRecorderCount(), 0);
    // Return pressing OK shows that neither destroyed recorder still holds the keyboard input of
    // the window.
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace vantory
