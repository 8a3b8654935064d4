#include "LauncherCore/Meetings/SoonMeeting.h"
#include "Platform/X11/Server/X11TestClient.h"
#include "Platform/X11/X11Connection.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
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

// The reminder panel on an X server whose window manager composites nothing (xfwm4 with its
// compositor off, openbox): the windows behind it show everywhere outside the cards and the tip,
// instead of a black box, as the cards move; a compositing manager gives the translucent window back.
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

    // Waits until every card rests where the stack puts it and the server has drawn it all.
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
        QTest::qWait(600);
        client_.sync();
    }

    // What the screen shows, as a person sees it; the panel's part is saved for a look.
    QImage screen(const QString& name, const QRect& panel)
    {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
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
    const auto check = [&](const QImage& shot, const QList<Spot>& spots) {
        const QPoint origin = panel->geometry().topLeft();
        for (const Spot& spot : spots) {
            const QColor color = shot.pixelColor(origin + spot.at);
            if (spot.backdrop)
                EXPECT_TRUE(near(color, backdropColor)) << spot.where << ": " << color.name().toStdString();
            else
                EXPECT_TRUE(!near(color, backdropColor, 40) && color.lightness() > 60)
                    << spot.where << ": " << color.name().toStdString();
        }
    };

    // One card: 16 of clear padding around it.
    check(screen(u"reminder-panel-no-compositor"_s, panel->geometry()),
          {{"top left corner", {3, 3}, true},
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
    check(screen(u"reminder-panel-no-compositor-tip"_s, panel->geometry()),
          {{"between the cards", {200, 96}, true},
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
    QTest::qWait(600);
    const QPoint closeButton = front->closeButton()->geometry().center() + front->pos();
    check(screen(u"reminder-panel-no-compositor-hover"_s, panel->geometry()),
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

} // namespace
} // namespace vantory
