#include "LauncherCore/Meetings/SoonMeeting.h"
#include "Platform/X11/Server/X11TestClient.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/MenuBar/MeetingPresenter.h"
#include "Vantory/Notifications/NotificationPanelController.h"
#include "Vantory/Notifications/ReminderStackView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::X11TestClient;

// How long a window or a desktop switch may take to arrive on a busy machine.
constexpr int timeout = 30'000;
// Every desktop.
constexpr quint32 allDesktops = 0xFFFFFFFF;
// The desktops the tests go through: the first, and two others.
constexpr int desktopsUsed = 3;

// The floating panels (the reminder cards, the meeting detail) under a real window manager with
// several desktops (workspaces): whichever desktop the user is on, a panel shown before a switch
// and one shown after it are on screen, above the other windows. What the server says is what
// counts: the window is mapped with all its ancestors, on every desktop and sticky.
class VantoryPanelWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<std::string> why = test::whyNoWindowManagerSession())
            GTEST_SKIP() << *why;
        ASSERT_TRUE(client_.isConnected());
        ASSERT_GE(client_.numberOfDesktops(), desktopsUsed)
            << "the window manager offers fewer desktops than the tests switch between";
        ASSERT_TRUE(client_.switchToDesktop(0, timeout)) << "the window manager never showed the first desktop";
    }
    void TearDown() override
    {
        // The window manager outlives the test: leave it on the first desktop for the next one.
        if (client_.isConnected() && client_.numberOfDesktops() > 0)
            client_.switchToDesktop(0, timeout);
    }

    // On the desktop shown now: the server shows the window, and its hints put it on every desktop
    // above the others.
    ::testing::AssertionResult shownHere(QWidget& window)
    {
        const auto id = quint32(window.winId());
        const int desktop = client_.currentDesktop();
        // A window manager maps the windows of a desktop one by one after it reports the switch.
        if (!QTest::qWaitFor([&] { return client_.isViewable(id); }, timeout))
            return ::testing::AssertionFailure() << "not shown on desktop " << desktop;
        const std::optional<quint32> on = client_.windowDesktop(id);
        if (on != allDesktops)
            return ::testing::AssertionFailure()
                   << "_NET_WM_DESKTOP is " << (on ? std::to_string(*on) : "absent") << " on desktop " << desktop;
        if (!client_.hasWindowState(id, "_NET_WM_STATE_ABOVE"))
            return ::testing::AssertionFailure() << "not kept above on desktop " << desktop;
        // Some window managers (openbox) have no sticky state beside the desktop "all".
        if (client_.supports("_NET_WM_STATE_STICKY") && !client_.hasWindowState(id, "_NET_WM_STATE_STICKY"))
            return ::testing::AssertionFailure() << "not sticky on desktop " << desktop;
        return ::testing::AssertionSuccess();
    }

    // Switches through the desktops, from the one after the current one round to it again, and
    // checks the window on each; the screenshot shows the first desktop switched to.
    ::testing::AssertionResult shownOnEveryDesktop(QWidget& window, const QString& screenshot = {})
    {
        const int start = client_.currentDesktop();
        for (int step = 1; step <= desktopsUsed; ++step) {
            const int desktop = (start + step) % desktopsUsed;
            if (!client_.switchToDesktop(desktop, timeout))
                return ::testing::AssertionFailure() << "the window manager never showed desktop " << desktop;
            if (::testing::AssertionResult shown = shownHere(window); !shown)
                return shown;
            if (step == 1 && !screenshot.isEmpty())
                test::saveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                                     screenshot + u"-"_s + qEnvironmentVariable("VANTORY_X11_WINDOW_MANAGER"));
        }
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir dir_;
    KeyValueStore defaults_{dir_.path() + u"/defaults.json"_s};
    SettingsStore store_{defaults_};
    X11TestClient client_;
};

// The card slid in and came to rest, so that a screenshot shows it.
bool cardAtRest(NotificationPanelController& controller)
{
    return QTest::qWaitFor(
        [&] {
            return controller.model().cards().size() == 1
                   && controller.stackView()->currentPose(controller.model().cards().constFirst().id)
                          == ReminderStackView::targetPose(0, 1, false);
        },
        timeout);
}

TEST_F(VantoryPanelWorkspaceTest, ReminderCardsShowOnEveryDesktop)
{
    NotificationPanelController controller(store_, ReminderCardCallbacks());
    const Meeting first = test::soonMeeting();

    // Presented on the first desktop, then the user switches away.
    controller.present(NotificationPanelKind::calendar(first), 0);
    QWidget* panel = controller.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, timeout));
    ASSERT_TRUE(cardAtRest(controller));
    EXPECT_TRUE(shownOnEveryDesktop(*panel, u"workspace-card-shown-before-switch"_s));

    // The panel is ordered out with its last card, and shown again for a card presented while the
    // user is on another desktop: it comes up there, not where it was first shown.
    controller.closeAllReminders();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, timeout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client_.isViewable(quint32(panel->winId())); }, timeout));
    ASSERT_TRUE(client_.switchToDesktop(2, timeout));
    controller.present(NotificationPanelKind::calendar(first), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, timeout));
    EXPECT_TRUE(shownHere(*panel));
    ASSERT_TRUE(cardAtRest(controller));
    EXPECT_TRUE(shownOnEveryDesktop(*panel, u"workspace-card-presented-on-desktop-3"_s));

    // A panel made while the user is on another desktop.
    NotificationPanelController other(store_, ReminderCardCallbacks());
    ASSERT_TRUE(client_.switchToDesktop(1, timeout));
    other.present(NotificationPanelKind::calendar(first), 0);
    ASSERT_TRUE(other.panel());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.panel(), timeout));
    EXPECT_TRUE(shownHere(*other.panel()));
    EXPECT_TRUE(shownOnEveryDesktop(*other.panel()));
}

TEST_F(VantoryPanelWorkspaceTest, TheMeetingDetailShowsOnEveryDesktop)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect item(screen.right() - 40, screen.top(), 30, 24);
    MeetingPresenter presenter(store_, [item] { return item; }, {});

    // Opened on the first desktop, then the user switches away.
    presenter.openDetail(test::soonMeeting());
    ASSERT_TRUE(presenter.detailPanel());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(presenter.detailPanel(), timeout));
    EXPECT_TRUE(shownOnEveryDesktop(*presenter.detailPanel(), u"workspace-detail-shown-before-switch"_s));

    // Another meeting opened into the open panel while the user is on another desktop: it stays on
    // every desktop, above the others.
    VantoryPanel* panel = presenter.detailPanel();
    ASSERT_TRUE(client_.switchToDesktop(1, timeout));
    presenter.openDetail(test::soonMeeting(1200, u"E2"_s, u"Budget"_s));
    ASSERT_EQ(presenter.detailPanel(), panel);
    // The server has what the panel asked of the window manager before the pager's switches.
    QGuiApplication::sync();
    EXPECT_TRUE(shownOnEveryDesktop(*panel));

    // Closed, and opened again (a new panel) while the user is on another desktop.
    presenter.closeDetail();
    ASSERT_TRUE(client_.switchToDesktop(2, timeout));
    presenter.openDetail(test::soonMeeting());
    ASSERT_TRUE(presenter.detailPanel());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(presenter.detailPanel(), timeout));
    EXPECT_TRUE(shownHere(*presenter.detailPanel()));
    EXPECT_TRUE(shownOnEveryDesktop(*presenter.detailPanel()));
}

} // namespace
} // namespace vantory
