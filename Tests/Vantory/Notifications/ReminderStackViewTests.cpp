/*
 * Checks the stack of reminder cards at three levels: the pure pose calculation, the view over a
 * model it follows, and the whole panel as its controller shows it. In the view tests the model is
 * filled first, the view is then built on demand, and later model changes reach the existing view.
 * Clicks end up as strings in one event list, so a test compares what happened and in which order.
 * Time comes from a fake clock set around one fixed instant; only the sliding-out test waits for a
 * real animation.
 */
#include "Vantory/Notifications/ReminderStackView.h"

#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/Iso8601.h"
#include "SharedCore/KeyValueStore.h"
#include "SharedCore/Url.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/Notifications/NotificationCardView.h"
#include "Vantory/Notifications/NotificationPanelController.h"
#include "Vantory/Notifications/ReminderCardButton.h"
#include "Vantory/Notifications/ReminderStackState.h"
#include "Vantory/Notifications/ReminderStackTipView.h"
#include "Vantory/Shared/FakeViewClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::FakeViewClock;
using Card = ReminderStackModel::Card;
using Pose = ReminderStackView::Pose;

// Meetings and clocks are all placed relative to this instant, which keeps countdowns independent
// of the day the tests run.
const Instant ten = *Iso8601::parse(u"2025-03-04T10:00:00Z");

// Makes a card for a 30 minute meeting that starts the given minutes after ten. A negative number
// gives a running one: -2 means 09:58 to 10:28.
Card card(const QString& id, qint64 minutesToStart, const QString& title, MeetingPlatform platform, const char* colour,
          bool withLink = true)
{
    return Card::calendar(Meeting({.id = id,
                                   .title = title,
                                   .startDate = ten.addSecs(minutesToStart * 60),
                                   .endDate = ten.addSecs(minutesToStart * 60 + 1800),
                                   .url = withLink ? Url::parse(u"https://example.com/j/1"_s) : std::nullopt,
                                   .platform = platform,
                                   .calendarName = u"Work"_s,
                                   .calendarColorHex = QString::fromUtf8(colour)}));
}

TEST(ReminderStackViewPoses, ExpandedAndFolded)
{
    struct Case {
        qsizetype index, count;
        bool folded;
        Pose pose;
    };
    // Expanded cards are 84 apart, a height of 76 and a gap of 8. Folded ones step down by 7 and
    // shrink by 0.04 up to the second card behind the front; the third behind shares that place
    // but is fully transparent.
    const Case cases[] = {
        // One card is never folded.
        {0, 1, true, {0, 0, 1, 1}},     {0, 3, false, {0, 0, 1, 1}},    {1, 3, false, {0, 84, 1, 1}},
        {2, 3, false, {0, 168, 1, 1}},  {0, 2, true, {0, 0, 1, 1}},     {1, 2, true, {0, 7, 0.96, 1}},
        {2, 4, true, {0, 14, 0.92, 1}}, {3, 4, true, {0, 14, 0.92, 0}},
    };
    for (const Case& c : cases) {
        const Pose pose = ReminderStackView::targetPose(c.index, c.count, c.folded);
        EXPECT_DOUBLE_EQ(pose.y, c.pose.y) << c.index << '/' << c.count;
        EXPECT_DOUBLE_EQ(pose.scale, c.pose.scale) << c.index << '/' << c.count;
        EXPECT_DOUBLE_EQ(pose.opacity, c.pose.opacity) << c.index << '/' << c.count;
    }
}

// Holds what the view works with: the clock it points to, the model, and the event list its
// callbacks write to. view_ is declared last so that it is destroyed first, while those still
// exist.
class ReminderStackViewTest : public ::testing::Test {
protected:
    // Builds the view on the first call and returns the same one afterwards, so `animated` counts
    // only on that first call.
    ReminderStackView& view(bool animated = false)
    {
        if (!view_) {
            ReminderViewContext context;
            context.clock = &clock_;
            context.appearance = Appearance::standardLight();
            context.animated = animated;
            // Each callback only records itself and changes no model state. A snooze of card B by
            // 5 minutes would read "snooze:5:B".
            ReminderStackView::Actions actions{
                .onPrimary = [this](const Card& c) { events_.append(u"primary:"_s + c.meeting().id()); },
                .onOpenDetail = [this](const Card& c) { events_.append(u"detail:"_s + c.meeting().id()); },
                .onSnooze = [this](const Card& c,
                                   qint64 m) { events_.append(u"snooze:%1:"_s.arg(m) + c.meeting().id()); },
                .onClose = [this](const Card& c) { events_.append(u"close:"_s + c.meeting().id()); },
                .onCloseAll = [this] { events_.append(u"closeAll"_s); },
                .onExpand = [this] { events_.append(u"expand"_s); },
                .onHover = [this](bool on) { events_.append(on ? u"enter"_s : u"leave"_s); },
                .onAcceptStackTip = [this] { events_.append(u"accept"_s); },
                .onDeclineStackTip = [this] { events_.append(u"decline"_s); },
            };
            view_ = std::make_unique<ReminderStackView>(model_, std::move(actions), context);
            // The width is the 372 of a card or tip plus a margin of 16 on both sides.
            view_->resize(404, 400);
            view_->show();
        }
        return *view_;
    }

    // Works before the view exists as well as after; with a view in place, the change is laid out
    // by it.
    void setCards(const QList<Card>& cards, bool expanded = true)
    {
        model_.setCards(cards);
        model_.setExpanded(expanded);
    }

    FakeViewClock clock_{ten.addSecs(-300)};
    ReminderStackState model_;
    QStringList events_;
    std::unique_ptr<ReminderStackView> view_;
};

TEST_F(ReminderStackViewTest, ThreeExpandedCardsWithTheTipBelowThem)
{
    setCards({card(u"A"_s, 5, u"Standup"_s, MeetingPlatform::zoom, "#1B7F3B"),
              card(u"B"_s, 5, u"Design review"_s, MeetingPlatform::meet, "#7C74FF"),
              card(u"C"_s, 5, u"1:1"_s, MeetingPlatform::teams, "#E8465A")});
    ReminderStackView& stack = view();
    const QList<NotificationCardView*> cards = stack.cardViews();
    ASSERT_EQ(cards.size(), 3);
    // The tops are 6, 90 and 174. A card's view begins 10 pixels outside the 16 pixel margin that
    // the tip below keeps.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cards[i]->geometry().topLeft(), QPoint(6, 6 + 84 * i));
    ASSERT_TRUE(stack.showsTip());
    // Three cards take 3 * 84 = 252 pixels, gaps included, so the tip starts at 268.
    EXPECT_EQ(stack.tipView()->geometry(), QRect(16, 16 + 252, 372, 34));
    EXPECT_EQ(stack.tipView()->text(), u"Stack reminders after 20s?"_s);

    // Accepting only reports the choice; the tip stays until the model or settings change, so the
    // same tip can be declined next.
    stack.tipView()->acceptButton()->click();
    stack.tipView()->declineButton()->click();
    EXPECT_EQ(events_, (QStringList{u"accept"_s, u"decline"_s}));

    // On an expanded stack each card answers for itself.
    events_.clear();
    // The point is in the card's own coordinates and away from its buttons, so the click belongs
    // to the card's body.
    QTest::mouseClick(cards[1], Qt::LeftButton, {}, QPoint(100, 20));
    cards[2]->closeButton()->click();
    EXPECT_EQ(events_, (QStringList{u"detail:B"_s, u"close:C"_s}));
}

TEST_F(ReminderStackViewTest, AFoldedStackAnswersAsOne)
{
    // Four cards are needed to reach the one that is not drawn at all: the front, two edges
    // peeking out, and a hidden last one.
    setCards({card(u"A"_s, 5, u"Standup"_s, MeetingPlatform::zoom, "#1B7F3B"),
              card(u"B"_s, 5, u"Design review"_s, MeetingPlatform::meet, "#7C74FF"),
              card(u"C"_s, 5, u"1:1"_s, MeetingPlatform::teams, "#E8465A"),
              card(u"D"_s, 5, u"Retro"_s, MeetingPlatform::webex, "#2978FA")},
             false);
    ReminderStackView& stack = view();
    const QList<NotificationCardView*> cards = stack.cardViews();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_FALSE(stack.showsTip());
    // Counts the cards behind the front one, including the fourth, which shows no edge.
    EXPECT_EQ(cards[0]->input().hiddenCount, 3);
    EXPECT_FALSE(cards[0]->input().isPeeking);
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(cards[i]->input().isPeeking);
        EXPECT_TRUE(cards[i]->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    EXPECT_EQ(cards[1]->geometry().top(), 6 + 7);
    EXPECT_EQ(cards[2]->geometry().top(), 6 + 14);
    // Its pose has opacity 0, and such a card is hidden outright instead of being painted
    // transparently.
    EXPECT_TRUE(cards[3]->isHidden());

    // The front card lies on top; the edges peeking out below it take no clicks.
    EXPECT_EQ(stack.childAt(QPoint(200, 40)), cards[0]);
    // The front card ends at y = 92, so 95 falls in the 7 pixel strip of the second card. childAt
    // passes over widgets that are transparent for mouse events and so finds nothing.
    EXPECT_EQ(stack.childAt(QPoint(200, 16 + 76 + 3)), nullptr);

    // The same click that opens the details on an expanded stack unfolds a folded one, and the
    // close button now speaks for all cards.
    QTest::mouseClick(cards[0], Qt::LeftButton, {}, QPoint(100, 20));
    cards[0]->closeButton()->click();
    EXPECT_EQ(events_, (QStringList{u"expand"_s, u"closeAll"_s}));
}

TEST_F(ReminderStackViewTest, CardsKeepTheirViewWhileTheyMove)
{
    const Card a = card(u"A"_s, 5, u"Standup"_s, MeetingPlatform::zoom, "#1B7F3B");
    const Card b = card(u"B"_s, 10, u"Design review"_s, MeetingPlatform::meet, "#7C74FF");
    setCards({a, b});
    ReminderStackView& stack = view();
    // Views are looked up by card id, not by position, which is what lets one survive the
    // reordering below.
    NotificationCardView* viewOfB = stack.cardView(b.id);
    setCards({b, a});
    EXPECT_EQ(stack.cardView(b.id), viewOfB);
    EXPECT_EQ(viewOfB->geometry().top(), 6);
    setCards({a});
    // Runs pending deleteLater calls now, so the checks below also hold once the removed view is
    // really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(stack.cardView(b.id));
    EXPECT_EQ(stack.cardViews().size(), 1);
}

TEST_F(ReminderStackViewTest, ALeavingCardSlidesOutBeforeItGoes)
{
    const Card a = card(u"A"_s, 5, u"Standup"_s, MeetingPlatform::zoom, "#1B7F3B");
    const Card b = card(u"B"_s, 10, u"Design review"_s, MeetingPlatform::meet, "#7C74FF");
    setCards({a, b});
    // This has to be the first call to view() in the test, or the stack would be built without
    // animation.
    ReminderStackView& stack = view(true);
    // Ends the entrance of both cards, so that the slide under test starts from rest.
    stack.finishAnimations();
    // Taken before the removal, since a leaving card is no longer listed by the stack. The pointer
    // turns null when the view is destroyed.
    QPointer<NotificationCardView> leaving = stack.cardView(a.id);
    setCards({b});
    // A change that moves no card (the pointer arriving) does not cut the slide short.
    model_.setHovering(true);
    // Had the view already been scheduled for deletion, this would destroy it and the next check
    // would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(leaving);
    EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(stack.cardViews(), QList<NotificationCardView*>{stack.cardView(b.id)});
    // Gone once the spring has settled; the remaining card has moved up to the first place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return leaving.isNull(); }, 5000));
    EXPECT_EQ(stack.cardView(b.id)->geometry().top(), 6);
}

// Screenshots of the panel as the controller shows it, in both appearances.
class ReminderPanelScreenshots : public ::testing::TestWithParam<bool> { };

// Paints the panel with 20 pixels of backdrop on each side. Only the children are drawn: the
// window's own background would cover the backdrop.
QImage shot(QWidget* panel, bool dark)
{
    const QSize size = panel->size();
    QImage image(size + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    // A desktop-like backdrop, so the translucent cards and their shadows show as on screen.
    image.fill(dark ? QColor(52, 58, 70) : QColor(214, 222, 232));
    QPainter painter(&image);
    panel->render(&painter, QPoint(20, 20), QRegion(), QWidget::DrawChildren);
    return image;
}

// One controller goes through four states in a row, each built on the one before, so the order of
// the steps matters.
TEST_P(ReminderPanelScreenshots, OneThreeFoldedAndTheTip)
{
    const bool dark = GetParam();
    const QString suffix = dark ? u"-dark"_s : u"-light"_s;
    QTemporaryDir dir;
    KeyValueStore defaults(dir.path() + u"/defaults.json"_s);
    SettingsStore store(defaults);
    // update returns an error or nothing, hence the comparison with nullopt. The fixed format and
    // zone give the same times on any machine: Berlin is an hour ahead in March, so ten is shown
    // as 11:00.
    ASSERT_EQ(store.update([](VantorySettings& s) {
        s.general.use24HourClock = true;
        s.general.timeZoneMode = TimeZoneMode::manual;
        s.general.manualTimeZoneIdentifier = u"Europe/Berlin"_s;
        s.notifications.stackAfterSeconds = 0;
    }),
              std::nullopt);
    // One card starting in five minutes, one starting now, one started two minutes ago.
    FakeViewClock clock(ten.addSecs(-20));
    NotificationPanelController::Environment environment;
    environment.view.clock = &clock;
    environment.view.appearance = dark ? Appearance::standardDark() : Appearance::standardLight();
    // Without animation the layout is final as soon as the events are processed, so each
    // screenshot shows a settled panel.
    environment.view.animated = false;
    environment.visibleFrame = [] { return QRect(0, 0, 1280, 800); };
    NotificationPanelController controller(store, {}, environment);

    const QList<Card> cards{
        card(u"A"_s, 4, u"Weekly design review with the platform team"_s, MeetingPlatform::zoom, "#1B7F3B"),
        card(u"B"_s, 0, u"Standup"_s, MeetingPlatform::meet, "#7C74FF"),
        card(u"C"_s, -2, u"1:1 Alex & Sam"_s, MeetingPlatform::unknown, "#E8465A", false),
    };
    controller.present(cards[0].kind, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::saveScreenshot(shot(controller.panel(), dark), u"reminder-one-card"_s + suffix).isEmpty());

    controller.present(cards[1].kind, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::saveScreenshot(shot(controller.panel(), dark), u"reminder-tip"_s + suffix).isEmpty());

    // Dismissed before the third card arrives, so the height below holds cards only: 32 of
    // margins, 228 of cards and 16 of gaps make 276.
    ASSERT_EQ(store.update([](VantorySettings& s) { s.notifications.stackTipDismissed = true; }), std::nullopt);
    controller.present(cards[2].kind, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.panel()->height(), 32 + 3 * 76 + 2 * 8);
    EXPECT_FALSE(test::saveScreenshot(shot(controller.panel(), dark), u"reminder-three-expanded"_s + suffix).isEmpty());

    controller.foldIfIdle();
    // Moves the fake clock on by the controller's shrink delay, so the folded height can be read
    // without real waiting.
    clock.advance(NotificationPanelController::shrinkDelayMSecs);
    QCoreApplication::processEvents();
    // Margins of 32, one whole card of 76 and two peeking edges of 7 make 122.
    EXPECT_EQ(controller.panel()->height(), 32 + 76 + 14);
    EXPECT_FALSE(test::saveScreenshot(shot(controller.panel(), dark), u"reminder-three-folded"_s + suffix).isEmpty());
}

// The parameter is whether the appearance is dark; the name generator makes test names end in
// "Light" or "Dark" instead of an index.
INSTANTIATE_TEST_SUITE_P(Appearances, ReminderPanelScreenshots, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Dark") : std::string("Light"); });

} // namespace
} // namespace vantory
