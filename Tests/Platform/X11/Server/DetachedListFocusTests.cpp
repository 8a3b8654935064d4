#include "Platform/X11/Server/WindowKeyRecorder.h"
#include "Platform/X11/Server/X11TestClient.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/MenuBar/AppWindow.h"
#include "Vantory/MenuBar/MeetingListWindow.h"
#include "Vantory/MenuBar/StatusItemWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::WindowKeyRecorder;
using test::X11TestClient;
using ListOpening = StatusItemWindows::ListOpening;

// The times of the presses of one key sent to a window (to its platform window or to any of its
// widgets), each press once, whatever the window then does with it.
class KeyPressTimes final : public QObject {
public:
    KeyPressTimes(QWidget& window, int key) : window_(&window), key_(key) { qApp->installEventFilter(this); }
    qsizetype count() const { return times_.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && window_
            && static_cast<QKeyEvent*>(event)->key() == key_
            && ((watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_)
                || watched == window_->windowHandle()))
            times_.insert(static_cast<QKeyEvent*>(event)->timestamp());
        return false;
    }

private:
    QPointer<QWidget> window_;
    int key_;
    QSet<quint64> times_;
};

// How long a window, a click or a key may take to arrive on a busy machine.
constexpr int timeout = 30'000;

// The detached meeting list on a real X server under a real window manager, while the user types in
// another application's window (a terminal). When the status item loses its place in the panel the
// list opens by itself: the terminal keeps the keyboard, and a click in the list gives it the
// keyboard. When the user asks for the list (a later start, the hot key), it takes the keyboard.
class DetachedListFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<std::string> why = test::whyNoWindowManagerSession())
            GTEST_SKIP() << *why;
        ASSERT_TRUE(client_.isConnected());
        // Left of the list, which opens in the middle of the screen.
        terminal_ = client_.openTypingWindow(40, 120, 300, 200, timeout);
        ASSERT_NE(terminal_, 0u) << "the terminal never came on screen";
        StatusItemWindows::Config config;
        // Two buttons for Tab to move between.
        config.meetingListContent = [](const MeetingListActions&, bool) -> QWidget* {
            auto* content = new QWidget;
            auto* layout = new QVBoxLayout(content);
            layout->addWidget(new QPushButton(u"Refresh"_s));
            layout->addWidget(new QPushButton(u"Settings"_s));
            return content;
        };
        windows_ = std::make_unique<StatusItemWindows>(std::move(config));
    }

    MeetingListWindow* list() const { return windows_->listPresentation().detachedWindow(); }

    // The user clicks in the terminal and types there.
    ::testing::AssertionResult typingInTheTerminal()
    {
        client_.click(190, 220);
        if (!QTest::qWaitFor([&] { return client_.activeWindow() == terminal_ && client_.inputFocus() == terminal_; },
                             timeout))
            return ::testing::AssertionFailure() << "a click never gave the terminal the keyboard";
        // The application has taken in that none of its windows is active any more.
        QGuiApplication::sync();
        if (!QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; }, timeout))
            return ::testing::AssertionFailure() << "a window of the application stayed active";
        return ::testing::AssertionSuccess();
    }

    // The list is on screen and the window manager has taken it in, yet the terminal has the keyboard:
    // keys typed now reach it, none the list. One that comes on screen comes in front of the terminal.
    ::testing::AssertionResult openedLeavingTheKeyboardToTheTerminal(bool comesOnScreen)
    {
        if (!list() || !QTest::qWaitForWindowExposed(list(), timeout))
            return ::testing::AssertionFailure() << "the list was never shown";
        // Read once the window manager has handled the list's showing and the focus it gave for it,
        // and named the window it made active: a focus that would move has moved by then.
        if (!client_.waitForWindowManagerAndApplication(timeout))
            return ::testing::AssertionFailure() << "the window manager answered no request for frame extents";
        if (client_.inputFocus() != terminal_ || client_.activeWindow() != terminal_)
            return ::testing::AssertionFailure() << "the list took the focus from the terminal";
        if (comesOnScreen && !client_.isStackedAbove(quint32(list()->winId()), terminal_))
            return ::testing::AssertionFailure() << "the list came up behind the terminal";
        WindowKeyRecorder inList(*list(), Qt::Key_A);
        for (int key = 1; key <= 2; ++key) {
            const int before = client_.keyPressesIn(terminal_);
            client_.tap("AC01");
            if (!QTest::qWaitFor([&] { return client_.keyPressesIn(terminal_) > before || inList.count > 0; }, timeout))
                return ::testing::AssertionFailure() << "key " << key << " reached no window";
            if (inList.count > 0)
                return ::testing::AssertionFailure() << "key " << key << " went to the list, not to the terminal";
        }
        if (list()->isActiveWindow())
            return ::testing::AssertionFailure() << "the list calls itself active";

        return ::testing::AssertionSuccess();
    }

    // The list has the keyboard: Tab moves between its controls, Escape reaches it, and the terminal
    // gets nothing.
    ::testing::AssertionResult hasTheKeyboard()
    {
        if (!client_.waitUntilFocused(*list(), timeout))
            return ::testing::AssertionFailure() << "the list never got the keyboard";
        const int terminalKeys = client_.keyPressesIn(terminal_);
        const auto inList = [&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && focus->window() == list() ? focus : nullptr;
        };
        QWidget* before = inList();
        for (int step = 1; step <= 2; ++step) {
            client_.tap("TAB");
            if (!QTest::qWaitFor([&] { return inList() && inList() != before; }, timeout))
                return ::testing::AssertionFailure() << "Tab number " << step << " never moved the focus in the list";
            before = inList();
        }
        WindowKeyRecorder escapes(*list(), Qt::Key_Escape);
        client_.tap("ESC");
        if (!QTest::qWaitFor([&] { return escapes.count > 0; }, timeout))
            return ::testing::AssertionFailure() << "Escape never reached the list";
        if (client_.keyPressesIn(terminal_) != terminalKeys)
            return ::testing::AssertionFailure() << "the terminal got keys meant for the list";
        return ::testing::AssertionSuccess();
    }

    // The user drags the list's frame from `grip` (on the screen) this far; true once the application
    // has seen its frame become `expected`.
    ::testing::AssertionResult draggedByTheUser(QPoint grip, QPoint offset, const QRect& expected)
    {
        const QRect frame = list()->frameGeometry();
        if (!client_.drag(grip.x(), grip.y(), grip.x() + offset.x(), grip.y() + offset.y(), timeout))
            return ::testing::AssertionFailure() << "the window manager answered no request for frame extents";
        if (!QTest::qWaitFor([&] { return list()->frameGeometry() == expected; }, timeout))
            return ::testing::AssertionFailure() << "the list, dragged from " << text(frame) << ", is at "
                                                 << text(list()->frameGeometry()) << ", not at " << text(expected);
        return ::testing::AssertionSuccess();
    }

    static std::string text(const QRect& rect)
    {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height())
            .toStdString();
    }

    void clickInTheList()
    {
        const QPoint inside = list()->mapToGlobal(QPoint(list()->width() / 2, list()->height() - 20));
        client_.click(inside.x(), inside.y());
    }

    X11TestClient client_;
    quint32 terminal_ = 0;
    std::unique_ptr<StatusItemWindows> windows_;
};

// The status item loses its place in the panel (the panel crashed or restarted) while the user types
// in a terminal: the list that opens, or that was open already, or minimized, leaves the keyboard to
// the terminal; a click in it gives it the keyboard. A minimized list comes back where it stood.
TEST_F(DetachedListFocusTest, OpenedByItselfTheListLeavesTheKeyboardToTheWindowTheUserTypesIn)
{
    const auto nothing = [] {};
    // Where the list stood when it was minimized.
    std::optional<QRect> stood;
    const auto minimized = [&] {
        stood = list()->frameGeometry();
        list()->showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !client_.isViewable(quint32(list()->winId())); }, timeout))
            << "the list was never minimized";
    };
    const auto movedAndMinimized = [&] {
        // By its title bar, then by its bottom right corner, a little inside the frame's last pixel.
        const QRect frame = list()->frameGeometry();
        const QPoint title(frame.center().x(), (frame.top() + list()->geometry().top()) / 2);
        ASSERT_TRUE(draggedByTheUser(title, QPoint(280, -16), frame.translated(280, -16)));
        const QRect moved = list()->frameGeometry();
        ASSERT_TRUE(
            draggedByTheUser(moved.bottomRight() - QPoint(2, 2), QPoint(40, -60), moved.adjusted(0, 0, 40, -60)));
        minimized();
    };
    // A list on screen already stays where it is among the windows: raising it would activate it.
    const struct {
        const char* name;
        std::function<void()> before;
        bool comesOnScreen;
        const char* screenshot;
    } cases[] = {
        {"no list open yet", nothing, true, "detached-list-by-itself-"},
        {"the list open already", nothing, false, nullptr},
        {"the list minimized", minimized, true, nullptr},
        {"the list moved and resized, then minimized", movedAndMinimized, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stood.reset();
        c.before();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(typingInTheTerminal());
        windows_->showDetachedList(ListOpening::byItself);
        ASSERT_TRUE(openedLeavingTheKeyboardToTheTerminal(c.comesOnScreen));
        if (stood) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return list()->frameGeometry() == *stood; }, timeout))
                << "the list came back at " << text(list()->frameGeometry()) << ", not where it stood, at "
                << text(*stood);
        }
        if (c.screenshot)
            test::saveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                                 QString::fromLatin1(c.screenshot)
                                     + qEnvironmentVariable("VANTORY_X11_WINDOW_MANAGER"));
        clickInTheList();
        EXPECT_TRUE(hasTheKeyboard());
    }
}

// A later start of the application or the hot key: the user asked for the list, which takes the
// keyboard, whether it opens or was open behind the terminal.
TEST_F(DetachedListFocusTest, AskedForTheListTakesTheKeyboard)
{
    const auto laterStart = [&] { windows_->showDetachedList(ListOpening::askedFor); };
    const auto hotKey = [&] { windows_->togglePopover(); };
    const struct {
        const char* name;
        std::function<void()> ask;
    } cases[] = {
        {"a later start, no list open", laterStart},
        {"a later start, the list open", laterStart},
        {"the hot key, the list open", hotKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(typingInTheTerminal());
        c.ask();
        ASSERT_TRUE(list() && QTest::qWaitForWindowExposed(list(), timeout)) << "the list was never shown";
        EXPECT_TRUE(hasTheKeyboard());
    }
}

// Ctrl+W held or left down on the server (a synthetic key pressed in the settings window, whose
// release went nowhere) repeats for as long as it stays down: the release of its first repeat closes
// the settings window it was pressed in, and it closes never the list that gets the keyboard after
// it, nor the settings opened again from the list.
TEST_F(DetachedListFocusTest, ACloseKeyLeftDownClosesOnlyTheWindowItWasPressedIn)
{
    windows_->showDetachedList(ListOpening::askedFor);
    ASSERT_TRUE(list() && client_.waitUntilFocused(*list(), timeout)) << "the list never got the keyboard";
    QPointer<MeetingListWindow> shownList = list();
    windows_->showSettings(PreferencesSection::general, false);
    AppWindow* settings = windows_->settingsWindow();
    ASSERT_TRUE(settings && client_.waitUntilFocused(*settings, timeout)) << "the settings never got the keyboard";

    const QList<const char*> ctrlW{"LCTL", "AD02"};
    client_.pressKeys(ctrlW);
    const auto letGo = qScopeGuard([&] { client_.releaseKeys(ctrlW); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->isVisible(); }, timeout)) << "Ctrl+W never closed the settings";

    // The key stays down: the list comes to the front and the server repeats the key to it.
    shownList->activateWindow();
    ASSERT_TRUE(client_.waitUntilFocused(*shownList, timeout)) << "the list never got the keyboard back";
    KeyPressTimes inList(*shownList, Qt::Key_W);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inList.count() >= 3 || !shownList || !shownList->isVisible(); }, timeout));
    EXPECT_TRUE(shownList && shownList->isVisible()) << "a repeat of the key closed the list";
    EXPECT_GE(inList.count(), 3) << "the key never repeated in the list";

    // The list's gear opens the settings again, and they stay while the key repeats.
    windows_->showSettings(PreferencesSection::general, false);
    ASSERT_TRUE(client_.waitUntilFocused(*settings, timeout)) << "the settings opened again never got the keyboard";
    KeyPressTimes inSettings(*settings, Qt::Key_W);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inSettings.count() >= 3 || !settings->isVisible(); }, timeout));
    EXPECT_TRUE(settings->isVisible()) << "a repeat of the key closed the settings opened again";
}

} // namespace
} // namespace vantory
