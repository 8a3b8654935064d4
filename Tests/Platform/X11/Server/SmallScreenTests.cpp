#include "Platform/X11/Server/X11TestClient.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/MenuBar/AppWindow.h"
#include "Vantory/MenuBar/MeetingListWindow.h"
#include "Vantory/MenuBar/StatusItemWindows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// How long a window or its frame may take to arrive on a busy machine.
constexpr int timeout = 30'000;

// Where a window's frame must lie, and the smallest it may become.
::testing::AssertionResult keptInside(test::X11TestClient& client, QWidget& window, const QRect& available)
{
    // The frame's size is known once the window manager has framed the window.
    const auto framed = [&] { return window.windowHandle() && window.windowHandle()->frameMargins().top() > 0; };
    if (!QTest::qWaitForWindowExposed(&window, timeout) || !QTest::qWaitFor(framed, timeout))
        return ::testing::AssertionFailure() << "the window was never shown framed";
    const auto describe = [](const QRect& r) {
        return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    // The window manager may place the frame in more than one move, later on a busy machine, and the
    // window answers a move with one of its own: the frame is read once it moved no more while the
    // window manager handled what the application had asked, and the application took in what it did.
    // The application first takes in what the window manager did before this call (a drag's moves it
    // has not read yet): its frame from before them would pass for one inside.
    if (!client.waitForWindowManagerAndApplication(timeout))
        return ::testing::AssertionFailure() << "the window manager never answered";
    (void)QTest::qWaitFor([&] { return available.contains(window.frameGeometry()); }, timeout);
    QRect before;
    for (int round = 0; window.frameGeometry() != before; ++round) {
        if (round == 10)
            return ::testing::AssertionFailure()
                   << "the frame still moves, now at " << describe(window.frameGeometry());
        before = window.frameGeometry();
        if (!client.waitForWindowManagerAndApplication(timeout))
            return ::testing::AssertionFailure() << "the window manager never answered";
    }
    const QRect frame = window.frameGeometry();
    if (!available.contains(frame))
        return ::testing::AssertionFailure() << "frame " << describe(frame) << " outside " << describe(available);
    if (window.width() < window.minimumWidth() || window.height() < window.minimumHeight())
        return ::testing::AssertionFailure() << "below its minimum size: " << describe(window.geometry());
    return ::testing::AssertionSuccess();
}

// The application's windows on a 1024×600 screen under a top panel, framed by a real window
// manager: the settings window (760 × 560 and its title bar) and the detached list (460 × 640) are
// taller than the area left below the panel, though their minimum sizes fit in it.
class SmallScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<std::string> why = test::whyNoWindowManagerSession())
            GTEST_SKIP() << *why;
        ASSERT_TRUE(client_.isConnected());
        screen_ = QGuiApplication::primaryScreen();
        if (screen_->geometry().size() != QSize(1024, 600))
            GTEST_SKIP() << "needs a 1024x600 screen (--screen=1024x600x24)";
        // The panel's strut reaches the work area a moment after the panel is up.
        ASSERT_TRUE(QTest::qWaitFor([this] { return screen_->availableGeometry().top() > 0; }, timeout))
            << "no panel cuts the screen's available area (--panel=...)";
        available_ = screen_->availableGeometry();
    }

    void screenshot(const QString& name)
    {
        EXPECT_FALSE(test::saveScreenshot(screen_->grabWindow(0).toImage(), name).isEmpty());
    }

    test::X11TestClient client_;
    QScreen* screen_ = nullptr;
    QRect available_;
};

TEST_F(SmallScreenTest, TheSettingsAndAboutWindowsStayInsideTheAvailableArea)
{
    StatusItemWindows windows({});
    windows.showSettings(PreferencesSection::meetings, false);
    AppWindow* settings = windows.settingsWindow();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(keptInside(client_, *settings, available_));
    // Only the height lacked room.
    EXPECT_EQ(settings->width(), StatusItemWindows::settingsWidth);
    EXPECT_LT(settings->height(), StatusItemWindows::settingsHeight);
    screenshot(u"small-screen-settings"_s);

    // Made larger than the screen, as a restored size might be: shrunk again.
    settings->resize(1200, 900);
    EXPECT_TRUE(keptInside(client_, *settings, available_));
    settings->close();

    windows.showAbout();
    ASSERT_TRUE(windows.aboutWindow());
    EXPECT_TRUE(keptInside(client_, *windows.aboutWindow(), available_));
}

TEST_F(SmallScreenTest, TheDetachedListStaysInsideTheAvailableArea)
{
    // Dropped low on the screen, then given its designed size, as a detach does.
    MeetingListWindow window(new QLabel(u"Vantory"_s), u"Vantory"_s);
    window.move(500, 300);
    window.show();
    window.resize(MeetingListWindow::defaultWidth, MeetingListWindow::defaultHeight);
    EXPECT_TRUE(keptInside(client_, window, available_));
    EXPECT_EQ(window.width(), MeetingListWindow::defaultWidth);
    EXPECT_LT(window.height(), MeetingListWindow::defaultHeight);
    screenshot(u"small-screen-detached-list"_s);
}

// Dragged by its title bar so low that it hangs off the bottom: once the window manager lets go, the
// list is back inside, its footer (Settings, Quit) on the screen.
TEST_F(SmallScreenTest, TheDetachedListDraggedLowComesBackInside)
{
    MeetingListWindow window(new QLabel(u"Vantory"_s), u"Vantory"_s);
    window.move(available_.topLeft() + QPoint(100, 10));
    window.show();
    ASSERT_TRUE(keptInside(client_, window, available_));
    const QRect frame = window.frameGeometry();
    const QPoint titleBar(frame.center().x(), frame.top() + window.windowHandle()->frameMargins().top() / 2);
    ASSERT_TRUE(client_.drag(titleBar.x(), titleBar.y(), titleBar.x() + 40, titleBar.y() + 250, timeout));
    EXPECT_TRUE(keptInside(client_, window, available_));
    screenshot(u"small-screen-detached-list-dragged-low"_s);
}

} // namespace
} // namespace vantory
