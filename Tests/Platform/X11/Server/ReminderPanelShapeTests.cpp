#include "LauncherCore/Meetings/SoonMeeting.h"
#include "Platform/X11/Server/X11TestClient.h"
#include "Platform/X11/X11Connection.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/MenuBar/MeetingListPopover.h"
#include "Vantory/Notifications/NotificationCardView.h"
#include "Vantory/Notifications/NotificationPanelController.h"
#include "Vantory/Notifications/ReminderCardButton.h"
#include "Vantory/Notifications/ReminderStackView.h"
#include "Vantory/Shell/DesktopCompositing.h"

#include "TestSupport/Screenshots.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::X11TestClient;

constexpr int timeout = 30'000;
// The window behind the panel: a colour no card, tip or shadow has.
const QColor backdropColor(214, 32, 160);

bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The first column from `from` rightwards on row `y` that shows something other than the backdrop.
std::optional<int> firstDrawn(const QImage& shot, int y, int from)
{
    for (int x = from; x < shot.width(); ++x) {
        if (!near(shot.pixelColor(x, y), backdropColor))
            return x;
    }
    return std::nullopt;
}

// The reminder panel on an X server whose window manager composites nothing (xfwm4 with its
// compositor off, openbox): the windows behind it show everywhere outside the cards and the tip,
// instead of a black box, as the cards move; a compositing manager gives the translucent window back.
// The meeting list's popover opened over the shaped cards leaves nothing of them beside it.
class ReminderPanelShapeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<std::string> why = test::whyNoWindowManagerSession())
            GTEST_SKIP() << *why;
        ASSERT_TRUE(client_.isConnected());
        connection_ = X11Connection::open();
        ASSERT_TRUE(connection_);
        ASSERT_FALSE(connection_->compositingManagerRunning()) << "the test's window managers composite nothing";
        DesktopCompositing::instance().follow(connection_.get());

        // A plain window under the panel's corner of the screen; smaller than the screen, or openbox
        // takes it for a full-screen window and raises it over the panel.
        backdrop_.setWindowFlag(Qt::FramelessWindowHint);
        backdrop_.setAutoFillBackground(true);
        QPalette palette = backdrop_.palette();
        palette.setColor(QPalette::Window, backdropColor);
        backdrop_.setPalette(palette);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        backdrop_.setGeometry(screen.adjusted(screen.width() / 3, 0, 0, -screen.height() / 3));
        backdrop_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop_, timeout));
        // Away from where the panel comes up (another test may have clicked there): a card under the
        // pointer shows its close button.
        client_.movePointer(screen.left() + 4, screen.bottom() - 4);
    }
    void TearDown() override { DesktopCompositing::instance().follow(nullptr); }

    // Waits until every card rests where the stack puts it. The server shows the last of it once the
    // panel's last paint and shape have reached it, and its fades have ended: the screen is read
    // once it shows what it should (shows), or at the limit, to say what it showed instead.
    void settle(NotificationPanelController& controller)
    {
        ReminderStackView* stack = controller.stackView();
        const QList<ReminderStackModel::Card> cards = controller.model().cards();
        for (qsizetype i = 0; i < cards.size(); ++i) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return stack->currentPose(cards[i].id)
                           == ReminderStackView::targetPose(i, cards.size(), controller.model().isFolded());
                },
                timeout));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.panel()->height() > 0; }, timeout));
    }

    // What the screen shows, as a person sees it, once it shows what `wanted` looks for, or at the
    // limit; the panel's part is saved for a look.
    QImage shows(const QString& name, const QRect& panel, const std::function<bool(const QImage&)>& wanted)
    {
        QImage shot;
        (void)QTest::qWaitFor(
            [&] {
                shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                return wanted(shot);
            },
            timeout);
        const QString wm = qEnvironmentVariable("VANTORY_X11_WINDOW_MANAGER");
        test::saveScreenshot(shot.copy(panel.adjusted(-60, 0, 0, 60)), name + u"-"_s + wm);
        return shot;
    }

    QTemporaryDir dir_;
    KeyValueStore defaults_{dir_.path() + u"/defaults.json"_s};
    SettingsStore store_{defaults_};
    X11TestClient client_;
    std::unique_ptr<X11Connection> connection_;
    QWidget backdrop_;
};

TEST_F(ReminderPanelShapeTest, WithoutCompositorOnlyCardsAndTipCoverTheWindowsBehind)
{
    NotificationPanelController controller(store_, ReminderCardCallbacks{});
    controller.present(NotificationPanelKind::calendar(test::soonMeeting()), 0);
    QWidget* panel = controller.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, timeout));
    settle(controller);
    ASSERT_EQ(panel->size(), QSize(404, 108));

    struct Spot {
        const char* where;
        QPoint at; // in the panel
        bool backdrop;
    };
    const auto check = [&](const QString& name, const QList<Spot>& spots) {
        const QPoint origin = panel->geometry().topLeft();
        const auto right = [&](const QImage& shot, const Spot& spot) {
            const QColor color = shot.pixelColor(origin + spot.at);
            return spot.backdrop ? near(color, backdropColor)
                                 : !near(color, backdropColor, 40) && color.lightness() > 60;
        };
        const QImage shot = shows(name, panel->geometry(), [&](const QImage& image) {
            return std::all_of(spots.cbegin(), spots.cend(), [&](const Spot& spot) { return right(image, spot); });
        });
        for (const Spot& spot : spots)
            EXPECT_TRUE(right(shot, spot))
                << spot.where << ": " << shot.pixelColor(origin + spot.at).name().toStdString();
    };

    // One card: 16 of clear padding around it.
    check(u"reminder-panel-no-compositor"_s, {{"top left corner", {3, 3}, true},
                                              {"above the card", {200, 6}, true},
                                              {"right of the card", {398, 50}, true},
                                              {"under the card, where its shadow falls", {200, 100}, true},
                                              {"the card's rounded corner", {18, 18}, true},
                                              {"inside the card", {200, 20}, false},
                                              {"inside the card, near its edge", {30, 54}, false}});

    // Two cards with the tip under them: the gaps between them show the window behind.
    controller.present(NotificationPanelKind::calendar(test::soonMeeting(900, u"E2"_s, u"Planning"_s)), 0);
    settle(controller);
    ASSERT_EQ(panel->size(), QSize(404, 234));
    ASSERT_TRUE(controller.stackView()->showsTip());
    check(u"reminder-panel-no-compositor-tip"_s, {{"between the cards", {200, 96}, true},
                                                  {"between the second card and the tip", {200, 180}, true},
                                                  {"under the tip", {200, 226}, true},
                                                  {"the second card", {200, 120}, false},
                                                  {"the tip", {200, 190}, false}});

    // The pointer over the first card shows its close button, half outside the card.
    NotificationCardView* front = controller.stackView()->cardViews().value(0);
    ASSERT_TRUE(front);
    const QPoint centre = front->mapToGlobal(NotificationCardView::cardRect().center());
    client_.movePointer(centre.x(), centre.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return front->closeVisible(); }, timeout));
    const QPoint closeButton = front->closeButton()->geometry().center() + front->pos();
    check(u"reminder-panel-no-compositor-hover"_s,
          {{"the close button, outside the card", closeButton - QPoint(3, 3), false}});

    // With a compositing manager the panel is translucent and takes no shape; without, shaped again.
    const quint32 manager = client_.takeSelection("_NET_WM_CM_S0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return DesktopCompositing::instance().blendsWindows(); }, timeout));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->mask().isEmpty(); }, timeout));
    client_.destroyWindow(manager);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !DesktopCompositing::instance().blendsWindows(); }, timeout));
    EXPECT_FALSE(panel->mask().isEmpty());
}

TEST_F(ReminderPanelShapeTest, ThePopoverOpenedOverTheCardsFromTheRightEndLeavesNoSliverOfThem)
{
    // Five cards, not folded, without the tip: the lower ones reach a popover that opens above a
    // bottom panel too.
    ASSERT_EQ(store_.update([](VantorySettings& s) { s.notifications.stackTipDismissed = true; }), std::nullopt);
    NotificationPanelController controller(store_, ReminderCardCallbacks{});
    for (int i = 0; i < 5; ++i)
        controller.present(NotificationPanelKind::calendar(test::soonMeeting(600 + 60 * i, u"E%1"_s.arg(i))), 0);
    QWidget* panel = controller.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, timeout));
    settle(controller);
    const QList<NotificationCardView*> cards = controller.stackView()->cardViews();
    ASSERT_EQ(cards.size(), 5);

    // Each card's middle row, where the card shows on the screen before anything covers it; and a
    // row under the cards.
    const int searchFrom = backdrop_.x();
    QList<QPoint> centres;
    for (NotificationCardView* card : cards)
        centres.append(card->mapToGlobal(NotificationCardView::cardRect().center()));
    const int underCards = centres.last().y() + NotificationCardView::cardHeight;
    ASSERT_TRUE(backdrop_.geometry().contains(QPoint(searchFrom, underCards)));
    const auto cardShowsOn = [&](const QImage& shot, const QPoint& centre) {
        const std::optional<int> left = firstDrawn(shot, centre.y(), searchFrom);
        return left && *left > panel->x() && *left < centre.x();
    };
    const QImage before = shows(u"reminder-panel-five-cards"_s, panel->geometry(), [&](const QImage& image) {
        return std::all_of(centres.cbegin(), centres.cend(), [&](const QPoint& c) { return cardShowsOn(image, c); })
               && !firstDrawn(image, underCards, searchFrom);
    });
    QList<int> rows;
    for (const QPoint& centre : std::as_const(centres)) {
        rows.append(centre.y());
        ASSERT_TRUE(cardShowsOn(before, centre)) << "no card shows on row " << centre.y();
    }
    ASSERT_EQ(firstDrawn(before, underCards, searchFrom), std::nullopt) << "something shows under the cards";

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = available.x() + available.width();
    struct Case {
        const char* name;
        QRect anchor;
    };
    const Case cases[] = {
        // Items in a panel along the top or the bottom of the screen, just outside the area it leaves.
        {"top", QRect(right - 30, available.y() - 24, 24, 24)},
        {"bottom", QRect(right - 30, available.y() + available.height(), 24, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list in a colour nothing else has.
        const QColor listColor(32, 196, 64);
        auto* list = new QWidget;
        list->setAutoFillBackground(true);
        QPalette palette = list->palette();
        palette.setColor(QPalette::Window, listColor);
        list->setPalette(palette);
        MeetingListPopover popover(list);
        popover.showBelow(c.anchor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover, timeout));
        const QRect placed = popover.geometry();
        ASSERT_TRUE(placed.contains(QPoint(placed.center().x(), underCards)));
        const QImage shot =
            shows(u"popover-over-reminder-cards-"_s + c.name, placed.united(panel->geometry()),
                  [&](const QImage& image) { return near(image.pixelColor(placed.center()), listColor); });
        ASSERT_TRUE(near(shot.pixelColor(placed.center()), listColor)) << "the popover never showed";

        // Where the popover shows, and on each card's row the same place: no card beside it.
        const std::optional<int> popoverLeft = firstDrawn(shot, underCards, searchFrom);
        ASSERT_TRUE(popoverLeft) << "nothing shows under the cards";
        int covered = 0;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            if (!placed.contains(QPoint(placed.center().x(), rows[i])))
                continue;
            ++covered;
            const std::optional<int> left = firstDrawn(shot, rows[i], searchFrom);
            ASSERT_TRUE(left);
            EXPECT_EQ(*left, *popoverLeft)
                << "card " << i << " shows " << *popoverLeft - *left << " px beside the popover";
        }
        EXPECT_GE(covered, 2) << "the popover lies over too few cards to tell";
        popover.close();
    }
}

} // namespace
} // namespace vantory
