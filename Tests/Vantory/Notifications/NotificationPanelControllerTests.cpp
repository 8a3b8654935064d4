/*
 * Takes the reminder panel's controller through whole sequences of cards: arrival, replacement,
 * time-out, folding and user actions, along with the panel's size and visibility. The fixture
 * holds a settings store in a temporary directory, a fake clock and a screen rectangle, and builds
 * the controller on first use so that a test can change settings beforehand. Callbacks are
 * recorded as words such as `close:A`. Timed steps run when a test moves the clock, which lets
 * limits be checked to the millisecond.
 */
#include "Vantory/Notifications/NotificationPanelController.h"

#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/Iso8601.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/Notifications/ReminderStackView.h"
#include "Vantory/Shared/FakeViewClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::FakeViewClock;
using Card = NotificationPanelController::Card;

const Instant nine = *Iso8601::parse(u"2025-03-04T09:00:00Z");

Meeting meeting(const QString& id, Instant start, const QString& title = u"Sync"_s)
{
    return Meeting({.id = id, .title = title, .startDate = start, .endDate = start.addSecs(1800)});
}

class NotificationPanelControllerTest : public ::testing::Test {
protected:
    // Tests start with folding switched off and the tip not yet answered. Those about folding call
    // setStackAfter again before they first use the controller.
    NotificationPanelControllerTest() { setStackAfter(0); }

    void setStackAfter(qint64 seconds, bool tipDismissed = false)
    {
        // update returns an empty optional on success. A failed assertion leaves only this helper,
        // not the test that called it.
        ASSERT_EQ(store_.update([&](VantorySettings& s) {
            s.notifications.stackAfterSeconds = seconds;
            s.notifications.stackTipDismissed = tipDismissed;
        }),
                  std::nullopt);
        // Settings changes reach the controller in a block of their own.
        QCoreApplication::processEvents();
    }

    // The first use in a test has to go through this method. After that controller_ can be used
    // directly, as keys(), panelHeight() and record() do without a null check.
    NotificationPanelController& controller()
    {
        if (!controller_) {
            // A meeting without an entry in joinCounts_ counts as joined 0 times, the default
            // value QHash returns.
            NotificationPanelController::Callbacks callbacks{
                .joinCount = [this](const Meeting& m) { return joinCounts_.value(m.id()); },
                .onPrimaryAction = [this](const NotificationPanelKind& k) { record(u"primary"_s, k.meeting()); },
                .onOpenDetail = [this](const Meeting& m) { record(u"detail"_s, m); },
                .onSnooze = [this](const Meeting& m, int minutes) { record(u"snooze%1"_s.arg(minutes), m); },
                .onClose = [this](const Meeting& m) { record(u"close"_s, m); },
                .onTimeout = [this](const Meeting& m) { record(u"timeout"_s, m); },
            };
            NotificationPanelController::Environment environment;
            environment.view.clock = &clock_;
            environment.view.appearance = Appearance::standardLight();
            environment.view.animated = false;
            // The rectangle is handed over as a function, so a test can change visibleFrame_ later
            // and have the controller see the new one.
            environment.visibleFrame = [this] { return visibleFrame_; };
            controller_ = std::make_unique<NotificationPanelController>(store_, std::move(callbacks), environment);
        }
        return *controller_;
    }

    void record(const QString& what, const Meeting& m)
    {
        // Every card reports after it has left the stack.
        for (const Card& card : controller_->model().cards())
            EXPECT_NE(card.meeting().id(), m.id()) << what.toStdString();
        events_.append(what + u':' + m.id());
    }

    // Keys come in stack order and are made of `calendar-` and the meeting id, so one comparison
    // checks both which cards are there and how they are sorted.
    QStringList keys() const
    {
        QStringList keys;
        for (const Card& card : controller_->model().cards())
            keys.append(card.key);
        return keys;
    }
    // Needs a panel, so call it once a card has been presented.
    int panelHeight() const { return controller_->panel()->height(); }

    // Members are destroyed in reverse order. controller_ stands last so that it goes first, while
    // the store, the clock and the lists its callbacks use still exist. dir_ comes before
    // defaults_, which needs its path.
    QTemporaryDir dir_;
    KeyValueStore defaults_{dir_.path() + u"/defaults.json"_s};
    SettingsStore store_{defaults_};
    FakeViewClock clock_{nine};
    QRect visibleFrame_{0, 0, 1280, 800};
    QHash<QString, int> joinCounts_;
    QStringList events_;
    std::unique_ptr<NotificationPanelController> controller_;
};

TEST_F(NotificationPanelControllerTest, ReplacingACardGivesItAFreshIdAndLeavesTheOldTimeoutInert)
{
    const Meeting standup = meeting(u"E1"_s, nine.addSecs(300));
    controller().present(NotificationPanelKind::calendar(standup), 90);
    const Uuid first = controller_->model().cards().constFirst().id;
    clock_.advanceSeconds(30);
    // The same meeting gives the same key, so the card is replaced and not added. The new deadline
    // is 30 + 120 = 150 s. The next step reaches 100 s, past the old deadline of 90 s, and the one
    // after it reaches 150 s exactly.
    controller_->present(NotificationPanelKind::calendar(standup), 120);
    ASSERT_EQ(keys(), QStringList{u"calendar-E1"_s});
    EXPECT_NE(controller_->model().cards().constFirst().id, first);

    // The first card's 90 seconds pass: the replacement stays.
    clock_.advanceSeconds(70);
    EXPECT_EQ(keys(), QStringList{u"calendar-E1"_s});
    EXPECT_TRUE(events_.isEmpty());
    // Its own 120 seconds end it, reported once.
    clock_.advanceSeconds(50);
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_EQ(events_, QStringList{u"timeout:E1"_s});
    clock_.advanceSeconds(600);
    EXPECT_EQ(events_, QStringList{u"timeout:E1"_s});
}

TEST_F(NotificationPanelControllerTest, ZeroSecondsNeverTimesOut)
{
    // Zero means no deadline at all, not one that has already passed. The card outlasts a full
    // day.
    controller().present(NotificationPanelKind::calendar(meeting(u"E1"_s, nine.addSecs(300))), 0);
    clock_.advanceSeconds(86'400);
    EXPECT_EQ(keys(), QStringList{u"calendar-E1"_s});
    EXPECT_TRUE(events_.isEmpty());
}

TEST_F(NotificationPanelControllerTest, ADeadlinePassedInSleepEndsTheCardAtWake)
{
    controller().present(NotificationPanelKind::calendar(meeting(u"E1"_s, nine.addSecs(300))), 300);
    controller_->present(NotificationPanelKind::calendar(meeting(u"E2"_s, nine.addSecs(900))), 900);
    // Ten minutes of suspend: the timers stood still, the wall clock did not.
    clock_.sleep(600'000);
    // The wall clock is now at 600 s, past E1's deadline of 300 s and short of E2's 900 s, so the
    // recheck ends just one of them.
    controller_->recheckDeadlines();
    EXPECT_EQ(events_, QStringList{u"timeout:E1"_s});
    EXPECT_EQ(keys(), QStringList{u"calendar-E2"_s});

    // Without a wake signal the card goes at the next look at the wall clock, within a minute.
    clock_.sleep(600'000);
    // The wall clock stands at 1200 s, but hardly any waking time has passed, so a plain
    // 900-second timer would be far from done. The regular check compares wall-clock times and
    // finds E2 overdue.
    clock_.advance(NotificationPanelController::deadlineCheckMSecs);
    EXPECT_EQ(events_, (QStringList{u"timeout:E1"_s, u"timeout:E2"_s}));
}

TEST_F(NotificationPanelControllerTest, AClockSetBackKeepsTheCardUntilItsWallClockDeadline)
{
    controller().present(NotificationPanelKind::calendar(meeting(u"E1"_s, nine.addSecs(300))), 90);
    // The deadline is the wall-clock time 09:01:30. From 08:59:00, 90 seconds lead to 09:00:30,
    // where the card stays, and 60 more reach the deadline.
    clock_.setWallClock(nine.addSecs(-60));
    clock_.advanceSeconds(90);
    EXPECT_EQ(keys(), QStringList{u"calendar-E1"_s});
    clock_.advanceSeconds(60);
    EXPECT_EQ(events_, QStringList{u"timeout:E1"_s});
}

TEST_F(NotificationPanelControllerTest, MoreOftenJoinedMeetingsComeFirstThenEarlierStarts)
{
    controller().present(NotificationPanelKind::calendar(meeting(u"late"_s, nine.addSecs(900))), 0);
    controller_->present(NotificationPanelKind::calendar(meeting(u"early"_s, nine.addSecs(300))), 0);
    EXPECT_EQ(keys(), (QStringList{u"calendar-early"_s, u"calendar-late"_s}));

    // This meeting has the latest start of the three, 1200 s, yet comes first because 4 joins
    // outrank 0. The other two are tied on joins and stay sorted by start.
    joinCounts_.insert(u"later"_s, 4);
    controller_->present(NotificationPanelKind::calendar(meeting(u"later"_s, nine.addSecs(1200))), 0);
    EXPECT_EQ(keys(), (QStringList{u"calendar-later"_s, u"calendar-early"_s, u"calendar-late"_s}));
}

TEST_F(NotificationPanelControllerTest, CloseAllReportsEveryCardInStackOrderTheSchedulerReportsNothing)
{
    // Presented as B, A, C so that the expected order A, B, C can only come from the starts, not
    // from the order of arrival.
    controller().present(NotificationPanelKind::calendar(meeting(u"B"_s, nine.addSecs(600))), 0);
    controller_->present(NotificationPanelKind::calendar(meeting(u"A"_s, nine.addSecs(300))), 0);
    controller_->present(NotificationPanelKind::calendar(meeting(u"C"_s, nine.addSecs(900))), 0);
    controller_->handleCloseAll();
    EXPECT_EQ(events_, (QStringList{u"close:A"_s, u"close:B"_s, u"close:C"_s}));
    EXPECT_TRUE(keys().isEmpty());

    events_.clear();
    controller_->present(NotificationPanelKind::calendar(meeting(u"A"_s, nine.addSecs(300))), 60);
    controller_->present(NotificationPanelKind::calendar(meeting(u"B"_s, nine.addSecs(600))), 60);
    // Takes the meeting id, not the card key. Unlike the handle methods, closeReminders and
    // closeAllReminders report nothing, because the caller already knows.
    controller_->closeReminders(u"B"_s);
    EXPECT_EQ(keys(), QStringList{u"calendar-A"_s});
    controller_->closeAllReminders();
    EXPECT_TRUE(keys().isEmpty());
    // Their time-outs went with them.
    clock_.advanceSeconds(120);
    EXPECT_TRUE(events_.isEmpty());
}

TEST_F(NotificationPanelControllerTest, CardActionsLeaveTheStackBeforeTheyAreReported)
{
    const Meeting a = meeting(u"A"_s, nine.addSecs(300)), b = meeting(u"B"_s, nine.addSecs(600));
    const Meeting c = meeting(u"C"_s, nine.addSecs(900)), d = meeting(u"D"_s, nine.addSecs(1200));
    for (const Meeting& m : {a, b, c, d})
        controller().present(NotificationPanelKind::calendar(m), 0);
    // A copy of the list, because each call below removes a card from the model. Starts 300 s
    // apart fix the order, so the indexes 0 to 3 are A to D.
    const QList<Card> cards = controller_->model().cards();
    controller_->handlePrimary(cards[0]);
    controller_->handleOpenDetail(cards[1]);
    controller_->handleSnooze(cards[2], 3);
    controller_->handleClose(cards[3]);
    EXPECT_EQ(events_, (QStringList{u"primary:A"_s, u"detail:B"_s, u"snooze3:C"_s, u"close:D"_s}));
}

TEST_F(NotificationPanelControllerTest, TheTipOffersFoldingAndAcceptingFoldsAtOnce)
{
    controller().present(NotificationPanelKind::calendar(meeting(u"A"_s, nine.addSecs(300))), 0);
    EXPECT_FALSE(controller_->model().showsStackTip());
    EXPECT_EQ(panelHeight(), 108);
    controller_->present(NotificationPanelKind::calendar(meeting(u"B"_s, nine.addSecs(600))), 0);
    EXPECT_TRUE(controller_->model().showsStackTip());
    // One card makes 32 + 76 = 108. A second adds a gap of 8 and another 76, and the tip adds a
    // further 8 + 34, which comes to 234.
    EXPECT_EQ(panelHeight(), 32 + 76 + 8 + 76 + 8 + 34);

    controller_->handleAcceptStackTip();
    EXPECT_EQ(store_.settings().notifications.stackAfterSeconds, 20);
    EXPECT_TRUE(store_.settings().notifications.stackTipDismissed);
    EXPECT_TRUE(controller_->model().isFolded());
    EXPECT_FALSE(controller_->model().showsStackTip());
    // A visible panel shrinks a moment later, once the stack has moved.
    clock_.advance(NotificationPanelController::shrinkDelayMSecs);
    // Accepting the tip also changes the settings, and that change reaches the controller through
    // the event loop. Letting it arrive here shows that it does not open the stack again.
    QCoreApplication::processEvents();
    EXPECT_EQ(panelHeight(), 32 + 76 + 7);
    EXPECT_TRUE(controller_->model().isFolded());
}

TEST_F(NotificationPanelControllerTest, DecliningTheTipOnlyAnswersIt)
{
    controller().present(NotificationPanelKind::calendar(meeting(u"A"_s, nine.addSecs(300))), 0);
    controller_->present(NotificationPanelKind::calendar(meeting(u"B"_s, nine.addSecs(600))), 0);
    // Declining leaves the fold delay at 0 and stores only that the tip was answered. The panel
    // loses the tip's 42 and ends at 192.
    controller_->handleDeclineStackTip();
    EXPECT_EQ(store_.settings().notifications.stackAfterSeconds, 0);
    EXPECT_TRUE(store_.settings().notifications.stackTipDismissed);
    EXPECT_FALSE(controller_->model().showsStackTip());
    EXPECT_FALSE(controller_->model().isFolded());
    clock_.advance(NotificationPanelController::shrinkDelayMSecs);
    EXPECT_EQ(panelHeight(), 32 + 76 + 8 + 76);
}

TEST_F(NotificationPanelControllerTest, AStackFoldsAfterItsDelayUnlessThePointerIsOverIt)
{
    // Settings first, controller second: the delay of 20 s is in place before the first card
    // arrives.
    setStackAfter(20, true);
    for (const char* id : {"A", "B", "C"})
        controller().present(NotificationPanelKind::calendar(meeting(QString::fromUtf8(id), nine.addSecs(300))), 0);
    EXPECT_EQ(panelHeight(), 32 + 3 * 76 + 2 * 8);
    clock_.advance(19'999);
    EXPECT_TRUE(controller_->model().isExpanded());
    clock_.advance(1);
    EXPECT_TRUE(controller_->model().isFolded());
    clock_.advance(NotificationPanelController::shrinkDelayMSecs);
    // A folded stack shows the front card and an edge of 7 for each card behind it, here two. The
    // same 14 is expected further down with four cards, so a third hidden card adds nothing.
    EXPECT_EQ(panelHeight(), 32 + 76 + 14);

    // A further card expands the stack again, and the fold starts over.
    controller_->present(NotificationPanelKind::calendar(meeting(u"D"_s, nine.addSecs(300))), 0);
    EXPECT_TRUE(controller_->model().isExpanded());
    EXPECT_EQ(panelHeight(), 32 + 4 * 76 + 3 * 8);

    // Under the pointer the fold waits, then comes 1.5 s after the pointer leaves.
    controller_->handleHover(true);
    // 25 s is longer than the 20 s delay, so the fold falls due but is held back. isFoldDue keeps
    // note of it until the pointer leaves.
    clock_.advance(25'000);
    EXPECT_TRUE(controller_->model().isExpanded());
    EXPECT_TRUE(controller_->isFoldDue());
    controller_->handleHover(false);
    clock_.advance(NotificationPanelController::foldAfterLeaveMSecs - 1);
    EXPECT_TRUE(controller_->model().isExpanded());
    clock_.advance(1);
    EXPECT_TRUE(controller_->model().isFolded());
    clock_.advance(NotificationPanelController::shrinkDelayMSecs);
    EXPECT_EQ(panelHeight(), 32 + 76 + 14);

    // Unfolded by a click, it folds again once the pointer leaves.
    controller_->handleExpand();
    // Growing is not delayed: the height is checked without moving the clock, so unfolded cards
    // have room from the start.
    EXPECT_EQ(panelHeight(), 32 + 4 * 76 + 3 * 8);
    controller_->handleHover(false);
    clock_.advance(NotificationPanelController::foldAfterLeaveMSecs);
    EXPECT_TRUE(controller_->model().isFolded());
}

TEST_F(NotificationPanelControllerTest, GrowsAtOnceShrinksLaterAndNotWhenTheWantedSizeChanged)
{
    setStackAfter(20, true);
    controller().present(NotificationPanelKind::calendar(meeting(u"A"_s, nine.addSecs(300))), 0);
    controller_->present(NotificationPanelKind::calendar(meeting(u"B"_s, nine.addSecs(600))), 0);
    EXPECT_EQ(panelHeight(), 192);
    controller_->closeReminders(u"B"_s);
    // The height stays at 192 after the card has gone and drops to 108 only at 400 ms. Cutting it
    // at once would clip cards that are still moving.
    EXPECT_EQ(panelHeight(), 192);
    clock_.advance(399);
    EXPECT_EQ(panelHeight(), 192);
    clock_.advance(1);
    EXPECT_EQ(panelHeight(), 108);

    // A card back within the delay wants the larger size: the pending shrink does nothing.
    controller_->present(NotificationPanelKind::calendar(meeting(u"B"_s, nine.addSecs(600))), 0);
    controller_->closeReminders(u"B"_s);
    clock_.advance(200);
    controller_->present(NotificationPanelKind::calendar(meeting(u"B"_s, nine.addSecs(600))), 0);
    // Well past the first shrink's due time, yet still far below the 20 s fold delay, so folding
    // cannot affect the height.
    clock_.advance(1000);
    EXPECT_EQ(panelHeight(), 192);
}

TEST_F(NotificationPanelControllerTest, TheLastCardFadesThePanelOutAndANewOneDuringTheFadeKeepsIt)
{
    controller().present(NotificationPanelKind::calendar(meeting(u"A"_s, nine.addSecs(300))), 0);
    QWidget* panel = controller_->panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    // A reminder must not take the keyboard from the window in use, so the panel is shown without
    // being activated and does not accept focus.
    EXPECT_FALSE(panel->isActiveWindow());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));

    controller_->closeAllReminders();
    EXPECT_TRUE(controller_->isHiding());
    // The fade runs on the fake clock even though the view's animations are switched off. The
    // panel stays visible until the last millisecond of it.
    clock_.advance(NotificationPanelController::fadeOutMSecs - 1);
    EXPECT_TRUE(panel->isVisible());
    clock_.advance(1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controller_->isHiding());

    controller_->present(NotificationPanelKind::calendar(meeting(u"A"_s, nine.addSecs(300))), 0);
    // The panel is hidden and used again, not rebuilt, so the pointer taken at the top stays valid
    // for the whole test.
    EXPECT_EQ(controller_->panel(), panel);
    controller_->closeAllReminders();
    clock_.advance(60);
    controller_->present(NotificationPanelKind::calendar(meeting(u"B"_s, nine.addSecs(300))), 0);
    EXPECT_FALSE(controller_->isHiding());
    // Long enough for the interrupted fade to have ended. A leftover timer would hide the panel
    // here, and a fade stopped halfway would leave the opacity below 1.
    clock_.advance(1000);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
}

TEST_F(NotificationPanelControllerTest, ThePanelSitsAtTheTopRightOfTheVisibleArea)
{
    visibleFrame_ = QRect(100, 30, 1180, 770);
    controller().present(NotificationPanelKind::calendar(meeting(u"A"_s, nine.addSecs(300))), 0);
    // The right edges line up: 100 + 1180 - 404 = 876 for the left side, at the top of the visible
    // area, 30.
    EXPECT_EQ(controller_->panel()->geometry(), QRect(100 + 1180 - 404, 30, 404, 108));
    // Without a screen, against the empty rectangle.
    visibleFrame_ = QRect();
    // An empty QRect has its origin at 0,0 and no width, so the same sum gives 0 - 404. The second
    // card also makes the controller read the rectangle again.
    controller_->present(NotificationPanelKind::calendar(meeting(u"B"_s, nine.addSecs(300))), 0);
    EXPECT_EQ(controller_->panel()->geometry().topLeft(), QPoint(-404, 0));
}

TEST_F(NotificationPanelControllerTest, TurningFoldingOffExpandsAShownStackOtherChangesWaitForTheNextCard)
{
    setStackAfter(20, true);
    controller().present(NotificationPanelKind::calendar(meeting(u"A"_s, nine.addSecs(300))), 0);
    controller_->present(NotificationPanelKind::calendar(meeting(u"B"_s, nine.addSecs(300))), 0);
    clock_.advance(20'000);
    ASSERT_TRUE(controller_->model().isFolded());
    // Switching to 0 acts on the stack on screen: it opens at once and grows to 32 + 2 * 76 + 8 =
    // 192. The dismissed flag is passed again to keep the tip from showing and adding to that
    // height.
    setStackAfter(0, true);
    EXPECT_TRUE(controller_->model().isExpanded());
    EXPECT_FALSE(controller_->isFoldDue());
    EXPECT_EQ(panelHeight(), 192);

    controller_->closeAllReminders();
    ASSERT_EQ(store_.update([](VantorySettings& s) { s.notifications.redactTitles = true; }), std::nullopt);
    QCoreApplication::processEvents();
    // The store already holds the new value, but the model keeps the settings it took before.
    // Presenting the next card is what copies them over.
    EXPECT_FALSE(controller_->model().notificationSettings().redactTitles);
    controller_->present(NotificationPanelKind::calendar(meeting(u"A"_s, nine.addSecs(300))), 0);
    EXPECT_TRUE(controller_->model().notificationSettings().redactTitles);
}

} // namespace
} // namespace vantory
