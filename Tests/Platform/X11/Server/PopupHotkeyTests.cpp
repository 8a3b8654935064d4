#include "LauncherCore/Meetings/SoonMeeting.h"
#include "Platform/X11/Server/X11HotkeyFixture.h"
#include "Platform/X11/Server/X11TestClient.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyGrabber.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/App/HotkeyManager.h"
#include "Vantory/App/PopupHotkeyFilter.h"
#include "Vantory/MenuBar/MeetingDetailView.h"
#include "Vantory/MenuBar/MeetingListPopover.h"
#include "Vantory/MenuBar/MeetingPresenter.h"
#include "Vantory/MenuBar/StatusItemWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// A pop-up that records the keys it is given.
class RecordingPopup final : public QWidget {
public:
    RecordingPopup() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) { resize(200, 200); }
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

// The application's hot keys while one of its pop-ups holds the keyboard of a private Xvfb.
class PopupHotkeyTest : public test::X11HotkeyFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "runs only inside Tests/TestSupport/run-in-x11-session, on the xcb platform";
        openHotkeys([this](HotkeyAction action) {
            if (action == HotkeyAction::togglePopover)
                popup_.close();
        });
        if (IsSkipped() || HasFatalFailure())
            return;
        filter_ = std::make_unique<PopupHotkeyFilter>(*grabber_);
        QCoreApplication::instance()->installEventFilter(filter_.get());
    }

    std::unique_ptr<PopupHotkeyFilter> filter_;
    RecordingPopup popup_;
};

TEST_F(PopupHotkeyTest, TheToggleKeyClosesAnOpenPopupThatHoldsTheKeyboard)
{
    manager_->start();
    ASSERT_TRUE(model_.registrations().status(HotkeyAction::togglePopover).isRegistered());
    popup_.move(100, 100);
    popup_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup_));
    ASSERT_EQ(QApplication::activePopupWidget(), &popup_);

    // Another key still reaches the pop-up.
    client_.tap("AC01");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !popup_.keys.isEmpty(); }, 3000)) << "the pop-up holds the keyboard";
    EXPECT_EQ(popup_.keys, QList<int>{Qt::Key_A});
    EXPECT_EQ(ran_, QList<HotkeyAction>{});

    client_.chord({"LWIN", "LFSH", "AD09"});
    EXPECT_TRUE(QTest::qWaitFor([this] { return !popup_.isVisible(); }, 3000));
    EXPECT_EQ(ran_, QList<HotkeyAction>{HotkeyAction::togglePopover});
    // The modifiers went to the pop-up; the shortcut's key did not.
    EXPECT_FALSE(popup_.keys.contains(Qt::Key_O));
}

// The meeting list's popover on a real X server, with or without a window manager: however it
// opens (its hot key, still held down; a click on a panel that still holds the pointer), it takes
// the keyboard and the pointer once they are free, so Escape and a click outside close it, and the
// next press of the hot key opens it again.
class PopupHotkeyListTest : public test::X11HotkeyFixture {
protected:
    // How long a window, a grab or a click may take on a busy machine.
    static constexpr int timeout = 30'000;

    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "runs only inside Tests/TestSupport/run-in-x11-session, on the xcb platform";
        openHotkeys([this](HotkeyAction action) {
            if (action == HotkeyAction::togglePopover && windows_)
                windows_->togglePopover();
        });
        if (IsSkipped() || HasFatalFailure())
            return;
        StatusItemWindows::Config config;
        config.statusAnchor = [] { return std::optional(QRect(600, 0, 24, 24)); };
        windows_ = std::make_unique<StatusItemWindows>(std::move(config));
        filter_ = std::make_unique<PopupHotkeyFilter>(*grabber_);
        QCoreApplication::instance()->installEventFilter(filter_.get());
        manager_->start();
        ASSERT_TRUE(model_.registrations().status(HotkeyAction::togglePopover).isRegistered());
        other_.setWindowTitle(QStringLiteral("Another window"));
        other_.setGeometry(900, 120, 300, 200);
        other_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other_));
    }

    MeetingListPopover& popover() { return *windows_->popover(); }
    bool isOpen() { return popover().isVisible(); }

    // Open, and holding the keyboard and the pointer: no other client can take them.
    ::testing::AssertionResult opened()
    {
        if (!QTest::qWaitFor([this] { return isOpen(); }, timeout) || !QTest::qWaitForWindowExposed(&popover()))
            return ::testing::AssertionFailure() << "the list never opened";
        if (!QTest::qWaitFor([this] { return !client_.canGrabKeyboard(); }, timeout))
            return ::testing::AssertionFailure() << "the list never took the keyboard";
        if (!QTest::qWaitFor([this] { return !client_.canGrabPointer(); }, timeout))
            return ::testing::AssertionFailure() << "the list never took the pointer";
        // Held by the list itself, not by a window manager busy with a grab of its own meanwhile.
        if (!QTest::qWaitFor([this] { return !popover().isWaitingForInput(); }, timeout))
            return ::testing::AssertionFailure() << "the list never took both itself";
        if (!popover().holdsInput())
            return ::testing::AssertionFailure() << "the list stopped asking for the keyboard and the pointer "
                                                    "without holding both";
        return ::testing::AssertionSuccess();
    }

    // Still open once the application has handled every event the server sent it so far, and what
    // Qt does with a focus-out only when no focus-in follows it within 100 ms: it then calls the
    // application inactive, which closes every pop-up.
    ::testing::AssertionResult stillOpen()
    {
        if (!client_.waitForApplication(timeout))
            return ::testing::AssertionFailure() << "the application never answered a ping";
        // A timer started after Qt's, and longer, runs out after it, however busy the machine.
        bool passed = false;
        QTimer::singleShot(pastQtFocusInWaitMSecs, [&] { passed = true; });
        if (!QTest::qWaitFor([&] { return passed; }, timeout))
            return ::testing::AssertionFailure() << "a timer never ran out";
        QGuiApplication::sync();
        if (!isOpen())
            return ::testing::AssertionFailure() << "the list closed by itself";
        return ::testing::AssertionSuccess();
    }

    // Well past the 100 ms that Qt's xcb platform waits for a focus-in after a focus-out left its
    // windows.
    static constexpr int pastQtFocusInWaitMSecs = 1000;

    std::unique_ptr<StatusItemWindows> windows_;
    std::unique_ptr<PopupHotkeyFilter> filter_;
    QWidget other_;
};

TEST_F(PopupHotkeyListTest, OpenedByItsHotKeyTheListTakesTheKeyboardAndClosesOnAClickOutside)
{
    // Held down a while, as a person does, with a window of ours in front: the hot key's grab holds
    // the whole keyboard until the key goes up, and the application counts its window as having
    // lost the focus meanwhile. Qt counts a window active as soon as it asks for the focus, before
    // the window manager has given it: pressed then, the grab would take the keyboard from wherever
    // the focus still was, and the window manager giving it during the grab would keep the window
    // active throughout. The key goes down once the window manager has handled everything asked
    // of it and the server's focus is on the window.
    other_.activateWindow();
    ASSERT_TRUE(client_.waitUntilFocused(other_, timeout)) << "the window never got the keyboard";
    ASSERT_TRUE(client_.waitForWindowManagerAndApplication(timeout)) << "the window manager never answered";
    ASSERT_EQ(client_.inputFocus(), other_.winId()) << "the focus left the window before the key went down";
    client_.pressKeys({"LWIN", "LFSH", "AD09"});
    ASSERT_FALSE(client_.canGrabKeyboard()) << "the hot key's grab never took the keyboard";
    EXPECT_TRUE(QTest::qWaitFor([this] { return !other_.isActiveWindow(); }, timeout))
        << "the window in front stayed active while the hot key's grab held the keyboard (the server's focus is on "
        << client_.inputFocus() << ", the window is " << other_.winId() << ")";
    client_.releaseKeys({"LWIN", "LFSH", "AD09"});
    ASSERT_TRUE(opened());
    // It stays open once the keyboard is back.
    ASSERT_TRUE(stillOpen());
    client_.tap("ESC");
    EXPECT_TRUE(QTest::qWaitFor([this] { return !isOpen(); }, timeout)) << "Escape never reached the list";

    struct Case {
        const char* name;
        QPoint at;
    };
    const Case cases[] = {
        {"a click on the desktop", {150, 700}},
        {"a click on another window", other_.geometry().center()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The next press opens it again.
        client_.chord({"LWIN", "LFSH", "AD09"});
        ASSERT_TRUE(opened());
        client_.click(c.at.x(), c.at.y());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !isOpen(); }, timeout));
        EXPECT_EQ(windows_->listPresentation().kind(), StatusItemWindows::Presentation::Kind::closed);
    }
    client_.chord({"LWIN", "LFSH", "AD09"});
    EXPECT_TRUE(opened());
    // Its own key closes it as well.
    client_.chord({"LWIN", "LFSH", "AD09"});
    EXPECT_TRUE(QTest::qWaitFor([this] { return !isOpen(); }, timeout));
    EXPECT_EQ(ran_, QList<HotkeyAction>(5, HotkeyAction::togglePopover));
}

TEST_F(PopupHotkeyListTest, TheListStaysOpenWhenTheFocusMovesToAnotherApplicationUnderIt)
{
    // A window manager that catches up late (a busy machine) may move the server's focus from our
    // window to another application's while the list is open. The list holds the keyboard and the
    // pointer, so keys and clicks still come to it: it stays open until it is dismissed.
    ASSERT_TRUE(client_.waitUntilFocused(other_, timeout));
    client_.chord({"LWIN", "LFSH", "AD09"});
    ASSERT_TRUE(opened());
    const quint32 elsewhere = client_.focusWindowOfItsOwn();
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(windows_->listPresentation().kind(), StatusItemWindows::Presentation::Kind::popover);
    client_.tap("ESC");
    EXPECT_TRUE(QTest::qWaitFor([this] { return !isOpen(); }, timeout)) << "Escape never reached the list";
    client_.destroyWindow(elsewhere);
}

TEST_F(PopupHotkeyListTest, OpenedWhileAPanelHoldsThePointerTheListTakesItOnceFree)
{
    // A panel opens the list on its button's press and holds the pointer until the release.
    ASSERT_TRUE(client_.grabPointer());
    windows_->togglePopover();
    ASSERT_TRUE(QTest::qWaitFor([this] { return isOpen(); }, timeout));
    // It takes the keyboard, and with it finds the pointer held: it asks again until it is free.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !client_.canGrabKeyboard(); }, timeout))
        << "the list never took the keyboard";
    ASSERT_TRUE(popover().isWaitingForInput()) << "the list no longer asks for the pointer that the panel holds";
    client_.ungrabPointer();
    ASSERT_TRUE(opened());
    client_.click(150, 700);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !isOpen(); }, timeout));
    windows_->togglePopover();
    ASSERT_TRUE(opened());
    client_.tap("ESC");
    EXPECT_TRUE(QTest::qWaitFor([this] { return !isOpen(); }, timeout));
}

TEST_F(PopupHotkeyListTest, OpenedDuringALongDragElsewhereTheListTakesThePointerOnceTheDragEnds)
{
    // The user drags something in another application, which holds the pointer until the button goes
    // up, presses the list's hot key meanwhile, and goes on dragging past the first seconds in which
    // the list asks for the pointer often (made short here).
    const quint32 terminal = client_.openTypingWindow(40, 120, 300, 200, timeout);
    ASSERT_NE(terminal, 0u) << "the terminal never came on screen";
    const QPoint inTerminal(190, 220);
    popover().setQuickRetryMSecs(300);
    ASSERT_TRUE(client_.grabPointer());
    client_.chord({"LWIN", "LFSH", "AD09"});
    ASSERT_TRUE(QTest::qWaitFor([this] { return isOpen(); }, timeout)) << "the list never opened";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !client_.canGrabKeyboard(); }, timeout))
        << "the list never took the keyboard";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !popover().isWaitingForInputQuickly(); }, timeout))
        << "the list never stopped asking often";
    EXPECT_TRUE(popover().isWaitingForInput()) << "the list stopped asking for the pointer the drag holds";

    // The drag ends: the list takes the pointer, so a click on the terminal closes it.
    client_.ungrabPointer();
    ASSERT_TRUE(opened());
    client_.click(inTerminal.x(), inTerminal.y());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !isOpen(); }, timeout)) << "a click outside never closed the list";

    // It let the keyboard go: clicked, the terminal gets every key typed.
    client_.click(inTerminal.x(), inTerminal.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client_.activeWindow() == terminal && client_.inputFocus() == terminal; },
                                timeout))
        << "a click never gave the terminal the keyboard";
    const int before = client_.keyPressesIn(terminal);
    constexpr int typed = 6;
    for (int key = 0; key < typed; ++key)
        client_.tap("AC01");
    EXPECT_TRUE(QTest::qWaitFor([&] { return client_.keyPressesIn(terminal) == before + typed; }, timeout))
        << client_.keyPressesIn(terminal) - before << " of " << typed << " keys reached the terminal";
}

TEST_F(PopupHotkeyListTest, AClickOnTheDetailBesideTheListClosesTheListAndReachesTheDetail)
{
    QStringList joined;
    MeetingPresenter presenter(store_, [this] { return windows_->detailAnchor(); },
                               {.onJoin = [&](const Meeting& m) { joined << m.id(); },
                                .onDismissMeeting = {},
                                .onCommit = [this] { windows_->closePopover(); }});
    client_.chord({"LWIN", "LFSH", "AD09"});
    ASSERT_TRUE(opened());
    presenter.openDetail(test::soonMeeting());
    VantoryPanel* detail = presenter.detailPanel();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(detail));
    EXPECT_FALSE(detail->frameGeometry().intersects(popover().frameGeometry()));
    auto* view = qobject_cast<MeetingDetailView*>(detail->contentWidget());
    ASSERT_TRUE(view && view->joinButton());
    const QPoint join = view->joinButton()->mapToGlobal(view->joinButton()->rect().center());
    client_.click(join.x(), join.y());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !joined.isEmpty(); }, timeout)) << "the click never reached the detail";
    EXPECT_EQ(joined, QStringList{u"E1"_s});
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(detail->isVisible());
    // The window manager never saw that click, which the list held: the detail took the keyboard
    // itself, as a click on it does with the list closed. Tab reaches it.
    ASSERT_TRUE(client_.waitUntilFocused(*detail, timeout)) << "the click never gave the detail the keyboard";
    QWidget* before = QApplication::focusWidget();
    client_.tap("TAB");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && focus != before && focus->window() == detail;
        },
        timeout))
        << "Tab never reached the detail";
}

// The filter against key events made up here and sent to a window as the platform sends them: Qt
// hands a press to the window, which passes it on to its pop-up's focus widget, and the filter sees
// both deliveries. The grabs are real, on a private Xvfb; the widgets may be on any platform.
class PopupHotkeyFilterTest : public test::X11HotkeyFixture {
protected:
    void SetUp() override
    {
        openHotkeys();
        if (IsSkipped() || HasFatalFailure())
            return;
        filter_ = std::make_unique<PopupHotkeyFilter>(*grabber_);
        QCoreApplication::instance()->installEventFilter(filter_.get());
        manager_->start();
        ASSERT_TRUE(model_.registrations().status(HotkeyAction::togglePopover).isRegistered());
        ASSERT_TRUE(model_.registrations().status(HotkeyAction::joinNextMeeting).isRegistered());
        superShift_ = grabber_->modifierMasks().super | XCB_MOD_MASK_SHIFT;
    }

    // Sends the event to the widget's window and runs whatever it queued; the actions that ran.
    QList<HotkeyAction> deliver(QWidget& widget, QEvent::Type type, const char* place, quint32 state,
                                bool autoRepeat = false)
    {
        ran_.clear();
        QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, client_.keycode(place), 0, state, QString(), autoRepeat);
        QCoreApplication::sendEvent(widget.windowHandle(), &event);
        // Everything the press starts is posted: once the queue is empty, nothing more will run.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
        return ran_;
    }

    std::unique_ptr<PopupHotkeyFilter> filter_;
    quint32 superShift_ = 0;
};

TEST_F(PopupHotkeyFilterTest, APressOfAHotKeyRunsItsActionOnceWhileAPopupIsOpen)
{
    RecordingPopup popup;
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    ASSERT_EQ(QApplication::activePopupWidget(), &popup);
    const quint32 locks = XCB_MOD_MASK_LOCK | grabber_->modifierMasks().numLock;
    const QList<HotkeyAction> none;

    struct Case {
        const char* name;
        QEvent::Type type;
        const char* place;
        quint32 state;
        bool autoRepeat;
        QList<HotkeyAction> runs;
        bool reachesPopup;
    };
    const Case cases[] = {
        {"the list's hot key", QEvent::KeyPress, "AD09", superShift_, false, {HotkeyAction::togglePopover}, false},
        {"the join hot key", QEvent::KeyPress, "AC07", superShift_, false, {HotkeyAction::joinNextMeeting}, false},
        {"with Caps Lock and Num Lock on",
         QEvent::KeyPress,
         "AC07",
         superShift_ | locks,
         false,
         {HotkeyAction::joinNextMeeting},
         false},
        // The first press ran the action; a held key repeats nothing.
        {"held down", QEvent::KeyPress, "AC07", superShift_, true, none, true},
        {"its release", QEvent::KeyRelease, "AC07", superShift_, false, none, false},
        {"before the press, the shortcut check", QEvent::ShortcutOverride, "AC07", superShift_, false, none, false},
        {"the key without its modifiers", QEvent::KeyPress, "AC07", XCB_MOD_MASK_SHIFT, false, none, true},
        {"another key", QEvent::KeyPress, "AC01", 0, false, none, true},
    };
    for (const Case& c : cases) {
        popup.keys.clear();
        EXPECT_EQ(deliver(popup, c.type, c.place, c.state, c.autoRepeat), c.runs) << c.name;
        EXPECT_EQ(!popup.keys.isEmpty(), c.reachesPopup) << c.name;
    }
}

TEST_F(PopupHotkeyFilterTest, WithoutAPopupTheGrabAloneRunsTheHotKeys)
{
    // A press that reaches a window of ours while no pop-up is open is one the grab did not take
    // (the shortcut recorder's): it is the window's.
    RecordingPopup window;
    window.setWindowFlags(Qt::Window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(deliver(window, QEvent::KeyPress, "AC07", superShift_), QList<HotkeyAction>{});
    EXPECT_EQ(window.keys.size(), 1);
}

} // namespace
} // namespace vantory
