/*
 * Drives the Meetings pane through its widgets and checks what reaches the settings store. Clicks,
 * steps and picks go through the controller and on to the store, where the tests read them back; a
 * record saved straight to the store has to travel the other way, into the widgets. A test that
 * starts from particular settings opens the store with them before the controller and the pane are
 * built. The fixture's pane runs on a clock started at a fixed instant, so the menu bar preview
 * has a predictable text.
 */
#include "PreferencesTestSupport.h"

#include "SettingsCore/Preferences/SettingsValueText.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/Preferences/DisclosureButton.h"
#include "Vantory/Preferences/MeetingsPane.h"
#include "Vantory/Preferences/MenuBarPreview.h"
#include "Vantory/Preferences/PreferencePicker.h"
#include "Vantory/Preferences/PreferencesView.h"
#include "Vantory/Preferences/RemindersSection.h"
#include "Vantory/Preferences/ShortcutRecorder.h"
#include "Vantory/Preferences/ShortcutRows.h"
#include "Vantory/Preferences/ValueStepper.h"
#include "Vantory/Shared/FakeViewClock.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::PreferencesWorld;

// Noon UTC: the sample meeting five and a half minutes ahead is on the same day in every zone.
constexpr Instant noon = Instant::fromMSecsSinceEpoch(1'741'089'600'000); // 2025-03-04T12:00:00Z

class MeetingsPaneTest : public ::testing::Test {
protected:
    // Call it once per test: a second call would replace the controller while the earlier pane,
    // built on it, still exists. Without `stored` the world's store is used as it stands.
    void open(const std::optional<VantorySettings>& stored = std::nullopt)
    {
        // This has to come before `world_.services()`, so that the controller starts from the
        // store just opened.
        if (stored)
            world_.openStore(stored);
        controller_ = std::make_unique<PreferencesController>(world_.services(), PreferencesSection::meetings, false);
        pane_ = std::make_unique<MeetingsPane>(*controller_, nullptr, &clock_);
        pane_->resize(540, pane_->sizeHint().height());
        pane_->show();
        // A failed assertion here leaves this function but not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane_.get()));
    }

    // Asks whether the part would be visible with the pane on screen, so a hidden parent between
    // the two counts as well as the part's own state.
    bool shown(const QWidget* part) const { return part->isVisibleTo(pane_.get()); }

    // Reads the store, not the controller's draft, so an expectation on it shows that the edit was
    // saved.
    const VantorySettings& saved() const { return world_.settingsStore->settings(); }

    // A pick as the user makes it: the item chosen from the list.
    static void pick(PreferencePicker* picker, const QString& text)
    {
        const int index = picker->comboBox()->findText(text);
        // `findText` answers -1 for a text that is not in the list.
        ASSERT_GE(index, 0) << text.toStdString();
        picker->comboBox()->setCurrentIndex(index);
        // Qt emits `activated` for a user's choice but not for `setCurrentIndex`, so the signal
        // has to be sent by hand.
        Q_EMIT picker->comboBox()->activated(index);
    }

    void screenshot(const QString& name)
    {
        // The height is worked out again because opening the card options after `open()` changes
        // what the pane needs.
        pane_->resize(540, pane_->sizeHint().height());
        test::saveScreenshot(pane_->grab().toImage(), name);
    }

    // Members are destroyed in reverse order: the pane goes first, then the controller, and the
    // clock and the world they use go last.
    PreferencesWorld world_;
    test::FakeViewClock clock_{noon};
    std::unique_ptr<PreferencesController> controller_;
    std::unique_ptr<MeetingsPane> pane_;
};

TEST_F(MeetingsPaneTest, AStoredValueOutsideItsRangeIsShownAsStoredAndOpeningAndClosingSavesNothing)
{
    VantorySettings stored;
    stored.menuBar.titleMaxLength = 200;
    stored.general.daysAhead = 45;
    world_.openStore(stored);
    const QByteArray before = world_.settingsBytes();
    // Two empty arrays would also compare equal at the end, so the stored record must have
    // content.
    ASSERT_FALSE(before.isEmpty());

    {
        PreferencesView view(world_.services(), PreferencesSection::meetings, false);
        view.resize(760, 560);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        auto* pane = qobject_cast<MeetingsPane*>(view.pane(PreferencesSection::meetings));
        ASSERT_TRUE(pane);
        // The stepper must show 200 as it is rather than pull it into its range; likewise the 45
        // days below.
        EXPECT_EQ(pane->titleLengthStepper()->valueText(), u"200 characters"_s);
        EXPECT_EQ(pane->daysAheadStepper()->valueText(), u"45 days"_s);
        // The title has 43 characters, fewer than the 200 allowed, so it appears uncut.
        EXPECT_EQ(pane->preview()->text(), u"Weekly design review with the platform team 6m"_s);
        QCoreApplication::processEvents();
        test::saveScreenshot(view.grab().toImage(), u"PreferencesView-meetings"_s);
    }
    // Compared after the inner block, so that anything written while the window is destroyed would
    // be noticed too.
    EXPECT_EQ(world_.settingsBytes(), before);
    EXPECT_EQ(world_.settingsChangedCalls, 0);
}

TEST_F(MeetingsPaneTest, EachControlEditsItsFieldAndTheEditIsSaved)
{
    open();
    EXPECT_EQ(pane_->daysAheadStepper()->valueText(), u"7 days"_s);
    EXPECT_EQ(pane_->daysBackStepper()->valueText(), u"1 day"_s);
    EXPECT_EQ(pane_->orderPicker()->comboBox()->currentText(), u"Upcoming first"_s);
    EXPECT_EQ(pane_->rowSizePicker()->comboBox()->currentText(), u"Comfortable"_s);
    // The limit starts at 24 characters and includes the dots: 21 of the title, with its trailing
    // space, plus 3.
    EXPECT_EQ(pane_->preview()->text(), u"Weekly design review ... 6m"_s);

    pane_->daysAheadStepper()->stepUp();
    EXPECT_EQ(saved().general.daysAhead, 8);
    for (int i = 0; i < 3; ++i)
        pane_->daysBackStepper()->stepDown();
    // Three steps down from 1 end at 0, not -2: the stepper stops at its lower end, which it words
    // as "None".
    EXPECT_EQ(saved().general.daysBack, 0);
    EXPECT_EQ(pane_->daysBackStepper()->valueText(), u"None"_s);
    pick(pane_->orderPicker(), u"Earliest first"_s);
    EXPECT_EQ(saved().general.meetingListOrder, MeetingListOrder::earliestFirst);
    pick(pane_->rowSizePicker(), u"Compact"_s);
    // The label and the stored name differ here: "Compact" is saved as `minimal`.
    EXPECT_EQ(saved().general.rowDensity, RowDensity::minimal);
    pick(pane_->iconStylePicker(), u"Black & white"_s);
    EXPECT_EQ(saved().menuBar.iconStyle, MenuBarIconStyle::monochrome);
    pane_->weekdayBox()->click();
    EXPECT_TRUE(saved().menuBar.showsWeekdayInIcon);
    pane_->joinButtonBox()->click();
    EXPECT_FALSE(saved().menuBar.showJoinButton);

    // The preview follows the draft at once.
    for (int i = 0; i < 6; ++i)
        pane_->titleLengthStepper()->stepUp();
    // Six steps from 24 give 30, so the preview now holds 27 characters of the title and the three
    // dots.
    EXPECT_EQ(saved().menuBar.titleMaxLength, 30);
    EXPECT_EQ(pane_->preview()->text(), u"Weekly design review with t... 6m"_s);
    pick(pane_->timeStylePicker(), u"Start time"_s);
    EXPECT_EQ(saved().menuBar.timeStyle, MenuBarTimeStyle::startTime);
    // The start time is shown in the machine's time zone, so a few minutes past noon UTC may be
    // morning or afternoon.
    EXPECT_TRUE(pane_->preview()->text()->endsWith(u"PM"_s) || pane_->preview()->text()->endsWith(u"AM"_s));

    // The shortcut row records into the draft.
    ShortcutRecorder* recorder = pane_->shortcutRows()->recorders().value(0);
    // `value(0)` gives null for an empty list, which this catches before the recorder is used.
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->action(), HotkeyAction::togglePopover);
    EXPECT_EQ(recorder->buttonText(), u"Super+Shift+O"_s);
    recorder->recordButton()->click();
    QTest::keyClick(recorder->recordButton(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    // The saved form names the Alt key "option", whatever the button shows.
    EXPECT_EQ(saved().shortcuts.togglePopover, u"ctrl+option+m"_s);
    // The accepted key press must also end the recording, or the count would stay at 1.
    EXPECT_EQ(controller_->hotkeyRegistrations().activeRecorderCount(), 0);

    // A record saved elsewhere shows at once.
    VantorySettings elsewhere = saved();
    elsewhere.general.daysBack = 14;
    // Saving through the store bypasses the controller, so the pane has to learn of the change
    // from the store.
    ASSERT_EQ(world_.settingsStore->save(elsewhere), std::nullopt);
    EXPECT_EQ(pane_->daysBackStepper()->valueText(), u"14 days"_s);
    // 14 days is the upper end of this stepper, so there is nothing left to step up to.
    EXPECT_FALSE(pane_->daysBackStepper()->upButton()->isEnabled());
}

TEST_F(MeetingsPaneTest, TheNextMeetingGroupAndTheLongestTitleGreyOutWhenTheyCannotApply)
{
    open();
    EXPECT_TRUE(pane_->nextMeetingGroup()->isEnabled());
    EXPECT_TRUE(pane_->titleLengthStepper()->isEnabled());

    pane_->showNextMeetingBox()->click();
    EXPECT_FALSE(saved().general.showCountdownInMenuBar);
    // `isEnabled` is also false when a parent is disabled, so disabling the whole group is enough
    // for these.
    for (QWidget* part : std::initializer_list<QWidget*>{pane_->titleStylePicker(), pane_->titleLengthStepper(),
                                                         pane_->timeStylePicker(), pane_->joinButtonBox()})
        EXPECT_FALSE(part->isEnabled());
    // No text at all, rather than an empty one, stands for a menu bar with the icon alone.
    EXPECT_EQ(pane_->preview()->text(), std::nullopt);
    EXPECT_EQ(pane_->preview()->accessibleName(), u"Menu bar shows the icon only"_s);
    pane_->showNextMeetingBox()->click();
    EXPECT_TRUE(pane_->nextMeetingGroup()->isEnabled());

    pick(pane_->titleStylePicker(), u"“Meeting”"_s);
    // This style shows a fixed word, so a length limit has nothing to cut; the stepper still
    // displays its 24.
    EXPECT_FALSE(pane_->titleLengthStepper()->isEnabled());
    EXPECT_EQ(pane_->titleLengthStepper()->valueText(), u"24 characters"_s);
    EXPECT_EQ(pane_->preview()->text(), u"Meeting 6m"_s);
    pick(pane_->titleStylePicker(), u"None"_s);
    pick(pane_->timeStylePicker(), u"None"_s);
    // With neither title nor time the preview is the icon alone, although the next meeting box is
    // still ticked.
    EXPECT_EQ(pane_->preview()->text(), std::nullopt);
    pick(pane_->titleStylePicker(), u"Meeting title"_s);
    EXPECT_TRUE(pane_->titleLengthStepper()->isEnabled());

    // Hiding titles in the Reminders section greys it out too.
    pane_->reminders()->redactTitlesBox()->click();
    EXPECT_TRUE(saved().notifications.redactTitles);
    EXPECT_FALSE(pane_->titleLengthStepper()->isEnabled());
    // Greying out leaves the stored length alone, so it is still there when titles are shown
    // again.
    EXPECT_EQ(saved().menuBar.titleMaxLength, 24);
}

TEST_F(MeetingsPaneTest, TheReminderModeKeepsTheKindOfRemindersAndShowsCardOptionsOnlyForCards)
{
    open();
    RemindersSection* reminders = pane_->reminders();
    QStringList modes;
    for (const auto& choice : reminders->modePicker()->choices())
        modes << choice.first;
    EXPECT_EQ(modes, (QStringList{u"Nothing"_s, u"System notifications"_s, u"Vantory reminder cards"_s}));
    EXPECT_EQ(reminders->modePicker()->comboBox()->currentText(), u"Vantory reminder cards"_s);
    EXPECT_TRUE(shown(reminders->cardOptionsToggle()));
    EXPECT_FALSE(shown(reminders->cardOptions()));
    screenshot(u"MeetingsPane"_s);

    reminders->cardOptionsToggle()->click();
    EXPECT_TRUE(controller_->isDisclosed(PreferencesDisclosure::reminderCardOptions));
    EXPECT_TRUE(shown(reminders->cardOptions()));
    screenshot(u"MeetingsPane-reminderCardOptions"_s);

    pick(reminders->modePicker(), u"Nothing"_s);
    EXPECT_FALSE(saved().notifications.enabled);
    // The mode is held in two fields. "Nothing" clears `enabled` alone, so the kind of reminder
    // chosen before is remembered.
    EXPECT_TRUE(saved().notifications.useInAppNotifications);
    EXPECT_FALSE(reminders->leadTimeStepper()->isEnabled());
    EXPECT_FALSE(shown(reminders->cardOptionsToggle()));
    // Hiding titles affects the menu bar title as well, so this box stays usable with reminders
    // off.
    EXPECT_TRUE(reminders->redactTitlesBox()->isEnabled());

    pick(reminders->modePicker(), u"System notifications"_s);
    EXPECT_TRUE(saved().notifications.enabled);
    EXPECT_FALSE(saved().notifications.useInAppNotifications);
    EXPECT_TRUE(reminders->leadTimeStepper()->isEnabled());
    EXPECT_FALSE(shown(reminders->cardOptionsToggle()));

    // Back to cards: the options open as the user left them.
    pick(reminders->modePicker(), u"Vantory reminder cards"_s);
    EXPECT_TRUE(saved().notifications.useInAppNotifications);
    EXPECT_TRUE(shown(reminders->cardOptions()));
    // Whether the card options are open is kept by the controller and must not enter the settings
    // file.
    EXPECT_EQ(world_.settingsBytes().contains("reminderCardOptions"), false);

    // The steppers keep their bounds.
    for (int i = 0; i < 10; ++i) {
        reminders->snoozeStepper()->stepDown();
        reminders->keepOnScreenStepper()->stepDown();
        reminders->minimumAttendeesStepper()->stepDown();
        reminders->leadTimeStepper()->stepDown();
    }
    // The lowest snooze is 1 minute, not 0, and the same holds for the time a card stays after the
    // start.
    EXPECT_EQ(saved().notifications.snoozeMinutes, 1);
    EXPECT_EQ(saved().notifications.autoDismissAfterStartMinutes, 1);
    EXPECT_EQ(reminders->keepOnScreenStepper()->valueText(), u"1 minute after start"_s);
    EXPECT_EQ(reminders->minimumAttendeesStepper()->valueText(), u"Any number"_s);
    EXPECT_EQ(reminders->leadTimeStepper()->valueText(), u"At start"_s);

    pick(reminders->stackPicker(), u"After 20 seconds"_s);
    EXPECT_EQ(saved().notifications.stackAfterSeconds, 20);
}

TEST_F(MeetingsPaneTest, TheStackChoicesOfferAStoredValueInItsPlace)
{
    // A value already among the presets is not added twice; any other is inserted in ascending
    // order, so 45 falls between 30 and 60, and -5 comes before 0.
    EXPECT_EQ(RemindersSection::stackAfterChoices(0), (QList<qint64>{0, 10, 20, 30, 60}));
    EXPECT_EQ(RemindersSection::stackAfterChoices(45), (QList<qint64>{0, 10, 20, 30, 45, 60}));
    EXPECT_EQ(RemindersSection::stackAfterChoices(90), (QList<qint64>{0, 10, 20, 30, 60, 90}));
    EXPECT_EQ(RemindersSection::stackAfterChoices(-5), (QList<qint64>{-5, 0, 10, 20, 30, 60}));

    VantorySettings stored;
    stored.notifications.stackAfterSeconds = 90;
    open(stored);
    QStringList texts;
    for (const auto& choice : pane_->reminders()->stackPicker()->choices())
        texts << choice.first;
    // Whole minutes are worded as minutes, so 60 reads "After 1 minute" while 90 stays in seconds;
    // 0 reads "Never".
    EXPECT_EQ(texts, (QStringList{u"Never"_s, u"After 10 seconds"_s, u"After 20 seconds"_s, u"After 30 seconds"_s,
                                  u"After 1 minute"_s, u"After 90 seconds"_s}));
    EXPECT_EQ(pane_->reminders()->stackPicker()->comboBox()->currentText(), u"After 90 seconds"_s);
    // Choosing another value drops the odd one from the list; nothing is saved before that.
    EXPECT_EQ(saved().notifications.stackAfterSeconds, 90);
    pick(pane_->reminders()->stackPicker(), u"After 1 minute"_s);
    EXPECT_EQ(saved().notifications.stackAfterSeconds, 60);
    // Six choices with the stored 90, five once 60 is saved: the list is rebuilt from the new
    // value.
    EXPECT_EQ(pane_->reminders()->stackPicker()->choices().size(), 5);
}

} // namespace
} // namespace vantory
