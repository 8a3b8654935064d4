#include "TimelineFixtures.h"

#include "TestSupport/Screenshots.h"
#include "Vantory/Components/AboutView.h"
#include "Vantory/MenuBar/AppWindow.h"
#include "Vantory/MenuBar/MeetingListFooter.h"
#include "Vantory/MenuBar/MeetingListPopover.h"
#include "Vantory/MenuBar/MeetingListView.h"
#include "Vantory/MenuBar/StatusItemWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace vantory::test;
using Kind = StatusItemWindows::Presentation::Kind;

const Instant morning = berlinTime(0, 9, 40);

VantorySettings berlinSettings()
{
    VantorySettings settings;
    settings.general.timeZoneMode = TimeZoneMode::manual;
    settings.general.manualTimeZoneIdentifier = u"Europe/Berlin"_s;
    settings.general.use24HourClock = true;
    return settings;
}

// The meeting list over a fixed morning, as the application's factory would make it.
QWidget* fakeList(const MeetingListActions& actions, bool isWindowed)
{
    MeetingListView::Hooks hooks;
    hooks.clock = [] { return morning; };
    auto* view = new MeetingListView(lightStyle(), actions, hooks, isWindowed);
    view->setSettings(berlinSettings());
    view->setLoadState(loaded(snapshotOf(busyMorning(), morning, morning)));
    return view;
}

// A settings content that records how it was made and the navigator's requests.
class FakeSettings : public QLabel {
public:
    FakeSettings(PreferencesSection section, bool addLink, PreferencesNavigator& navigator, QStringList* log)
        : QLabel(rawValue(section) + (addLink ? u" +link"_s : QString()))
    {
        log->append(u"made "_s + text());
        connect(&navigator, &PreferencesNavigator::requested, this, [log](const PreferencesNavigator::Request& r) {
            log->append(u"request "_s + rawValue(r.section) + (r.addCalendarLink ? u" +link"_s : QString()));
        });
    }
};

class StatusItemWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_TRUE(screen);
        visible_ = screen->availableGeometry();
        anchor_ = QRect(visible_.center().x(), visible_.top(), 24, 24);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    std::unique_ptr<StatusItemWindows> makeWindows(bool uiTestMode = false)
    {
        StatusItemWindows::Config config{
            .meetingListContent =
                [this](const MeetingListActions& actions, bool isWindowed) {
                    log_ << (isWindowed ? u"list windowed"_s : u"list popover"_s);
                    return fakeList(actions, isWindowed);
                },
            .listActions = {},
            .refresh = [this] { log_ << u"refresh"_s; },
            .statusAnchor = [this] { return anchor_; },
            .settingsContent =
                [this](PreferencesSection section, bool addLink, PreferencesNavigator& navigator) {
                    return new FakeSettings(section, addLink, navigator, &log_);
                },
            .checkForUpdates = {},
            .openURL = [this](const Url& url) { log_ << u"open "_s + url.text(); },
            .uiTestMode = uiTestMode,
        };
        return std::make_unique<StatusItemWindows>(std::move(config));
    }

    QRect visible_;
    std::optional<QRect> anchor_;
    QStringList log_;
};

TEST_F(StatusItemWindowsTest, TheToggleOpensAndClosesThePopoverUnderTheStatusItem)
{
    auto windows = makeWindows();
    EXPECT_EQ(log_, QStringList{u"list popover"_s});
    log_.clear();
    MeetingListPopover* popover = windows->popover();

    windows->togglePopover();
    EXPECT_TRUE(popover->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    EXPECT_EQ(popover->content()->size(), QSize(380, 520));
    EXPECT_EQ(windows->listPresentation().kind(), Kind::popover);
    EXPECT_EQ(log_, QStringList{u"refresh"_s});
    // Centred under the item, just below it.
    EXPECT_EQ(popover->x(), anchor_->center().x() - popover->width() / 2);
    EXPECT_EQ(popover->geometry().top(), anchor_->bottom() + 1);

    windows->togglePopover();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(windows->listPresentation().kind(), Kind::closed);

    // Closed from outside (a click elsewhere, Escape): the popover reports it.
    windows->togglePopover();
    popover->close();
    EXPECT_EQ(windows->listPresentation().kind(), Kind::closed);
    windows->togglePopover();
    EXPECT_TRUE(popover->isVisible());

    // Hidden without a report: the toggle shows it again rather than closing it.
    popover->blockSignals(true);
    popover->hide();
    popover->blockSignals(false);
    EXPECT_EQ(windows->listPresentation().kind(), Kind::popover);
    windows->togglePopover();
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(windows->listPresentation().kind(), Kind::popover);
}

TEST_F(StatusItemWindowsTest, ThePopoverStopsAskingForInputItCannotGetAfterAFewSeconds)
{
    // The offscreen platform never grants a grab, as a server would not while another client
    // holds on: the list asks again for a while, then lets the event loop rest.
    auto windows = makeWindows();
    MeetingListPopover* popover = windows->popover();
    // Refused, it asks again: decided once it was refused a few more times than when it opened, or
    // (wrongly) no longer asks.
    const auto askedAgainAfterRefusals = [&](int atOpening) {
        return QTest::qWaitFor(
            [&] { return popover->refusedInputRequests() >= atOpening + 4 || !popover->isWaitingForInput(); }, 15000);
    };
    windows->togglePopover();
    const int refusedAtOpening = popover->refusedInputRequests();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    ASSERT_TRUE(askedAgainAfterRefusals(refusedAtOpening));
    EXPECT_TRUE(popover->isWaitingForInput());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover->isWaitingForInput(); }, 15000));
    EXPECT_TRUE(popover->isVisible());

    // Every opening asks afresh.
    windows->togglePopover();
    windows->togglePopover();
    ASSERT_TRUE(popover->isVisible());
    ASSERT_TRUE(askedAgainAfterRefusals(popover->refusedInputRequests()));
    EXPECT_TRUE(popover->isWaitingForInput());
    windows->togglePopover();
    EXPECT_FALSE(popover->isWaitingForInput());
}

TEST_F(StatusItemWindowsTest, ThePopoverStaysOnTheScreen)
{
    const QSize size(382, 522);
    struct Case {
        const char* name;
        QRect anchor;
        QPoint expected;
        QRect available = QRect(0, 28, 1280, 772);
    };
    // At the sides it keeps the reminder cards' 16 from the edge.
    const Case cases[] = {
        {"under the item, centred", QRect(600, 0, 30, 28), QPoint(614 - 191, 28)},
        {"a click point inside the top panel", QRect(640, 14, 1, 1), QPoint(640 - 191, 28)},
        {"at the right edge", QRect(1260, 0, 20, 28), QPoint(1280 - 16 - 382, 28)},
        {"near the right edge", QRect(1070, 0, 30, 28), QPoint(1280 - 16 - 382, 28)},
        {"at the left edge", QRect(0, 0, 20, 28), QPoint(16, 28)},
        {"a status item at the bottom: above it", QRect(600, 780, 30, 20), QPoint(614 - 191, 780 - 522),
         QRect(0, 0, 1280, 780)},
        {"a screen with less room at its sides shares it", QRect(370, 0, 20, 28), QPoint(4, 28),
         QRect(0, 28, 390, 772)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeetingListPopover::placement(c.anchor, c.available, size), c.expected);
    }
}

TEST_F(StatusItemWindowsTest, DraggingThePopoverAwayDetachesTheListIntoAWindow)
{
    auto windows = makeWindows();
    windows->togglePopover();
    MeetingListPopover* popover = windows->popover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    log_.clear();

    // Pressed on the background and dragged.
    const QPoint start = popover->mapToGlobal(QPoint(2, 200));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 200), QPointF(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(popover, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(122, 260), QPointF(start + QPoint(120, 60)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(popover, &move);

    MeetingListWindow* window = windows->listPresentation().detachedWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(windows->listPresentation().kind(), Kind::detached);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"Vantory"_s);
    EXPECT_EQ(window->minimumSize(), QSize(380, 460));
    // 460 × 640 where the screen's available area holds it, else as tall as fits.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->width() == 460 && window->height() <= 640 && visible_.contains(window->frameGeometry())
               && (window->height() == 640 || window->frameGeometry().height() == visible_.height());
    })) << window->width()
        << "x" << window->height();
    EXPECT_EQ(log_, QStringList{u"list windowed"_s});
    auto* list = window->findChild<MeetingListView*>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isWindowed());

    // Another window in front: the toggle brings the list forward and it stays detached.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    windows->togglePopover();
    EXPECT_EQ(windows->listPresentation().detachedWindow(), window);
    EXPECT_FALSE(popover->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // In front: the toggle closes it, and the closing window resets the presentation.
    QPointer<MeetingListWindow> closed = window;
    windows->togglePopover();
    EXPECT_FALSE(closed && closed->isVisible());
    EXPECT_EQ(windows->listPresentation().kind(), Kind::closed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }));
    windows->togglePopover();
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(windows->listPresentation().kind(), Kind::popover);
}

// The detached list keeps its footer (Settings, and Quit under More) on the screen wherever it is
// dragged: dropped low, it is shrunk from below to the room under its top and moved up only as far as
// its minimum size needs; dropped off a side, it comes back in; made taller than the room, it is cut.
TEST_F(StatusItemWindowsTest, TheDetachedListKeepsItsFooterOnTheScreenWhereverItIsDragged)
{
    auto windows = makeWindows();
    windows->showDetachedList(StatusItemWindows::ListOpening::askedFor);
    MeetingListWindow* window = windows->listPresentation().detachedWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* list = window->findChild<MeetingListView*>();
    ASSERT_TRUE(list);
    const QWidget* footer = list->footer();
    const auto footerOnScreen = [&] {
        return footer->isVisible() && visible_.contains(QRect(footer->mapToGlobal(QPoint(0, 0)), footer->size()));
    };
    const auto describe = [](const QRect& r) {
        return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    const int bottom = visible_.y() + visible_.height();
    const int minimum = MeetingListWindow::minimumHeight;
    const struct {
        const char* name;
        QPoint to;
        bool keepsItsTop;
    } drags[] = {
        {"dropped where its minimum height fits below", QPoint(visible_.x() + 40, bottom - minimum - 60), true},
        {"dropped lower than that", QPoint(visible_.x() + 40, bottom - 170), false},
        {"dropped off the right side", QPoint(visible_.x() + visible_.width() - 100, visible_.y() + 10), true},
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.name);
        window->resize(MeetingListWindow::defaultWidth, MeetingListWindow::defaultHeight);
        window->move(drag.to);
        EXPECT_TRUE(QTest::qWaitFor([&] { return visible_.contains(window->frameGeometry()) && footerOnScreen(); }))
            << "the window lies at " << describe(window->frameGeometry()) << " on " << describe(visible_);
        if (drag.keepsItsTop) {
            EXPECT_EQ(window->frameGeometry().top(), drag.to.y());
        } else {
            EXPECT_EQ(window->height(), minimum);
            EXPECT_EQ(window->frameGeometry().bottom(), visible_.bottom());
        }
        EXPECT_GE(window->height(), minimum);
        test::saveScreenshot(window->grab().toImage(), u"detached-list-dragged-low"_s);
    }

    // Its height grows past the room: cut to it.
    window->resize(MeetingListWindow::defaultWidth, 2 * visible_.height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return visible_.contains(window->frameGeometry()) && footerOnScreen(); }))
        << "the window lies at " << describe(window->frameGeometry()) << " on " << describe(visible_);
}

// "Open Vantory" shows the list wherever it is and never closes it, unlike the toggle.
TEST_F(StatusItemWindowsTest, OpenMeetingListShowsTheListAndNeverClosesIt)
{
    auto windows = makeWindows();
    MeetingListPopover* popover = windows->popover();
    windows->openMeetingList();
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(windows->listPresentation().kind(), Kind::popover);
    windows->openMeetingList();
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(windows->listPresentation().kind(), Kind::popover);

    // Detached and in front: it stays open and detached.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    windows->detachPopover(popover->pos() + QPoint(40, 40));
    QPointer<MeetingListWindow> window = windows->listPresentation().detachedWindow();
    ASSERT_TRUE(window);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    windows->openMeetingList();
    EXPECT_TRUE(window && window->isVisible());
    EXPECT_EQ(windows->listPresentation().detachedWindow(), window.data());
    EXPECT_FALSE(popover->isVisible());

    // Behind another window: brought forward.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    windows->openMeetingList();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(windows->listPresentation().detachedWindow(), window.data());

    // The test window of automated runs stays open too.
    auto testWindows = makeWindows(true);
    testWindows->togglePopover();
    QPointer<MeetingListWindow> testWindow = testWindows->testWindow();
    ASSERT_TRUE(testWindow);
    testWindows->openMeetingList();
    EXPECT_EQ(testWindows->testWindow(), testWindow.data());
    EXPECT_TRUE(testWindow->isVisible());
    EXPECT_FALSE(testWindows->popover()->isVisible());
}

TEST_F(StatusItemWindowsTest, InTestModeTheToggleOpensAndClosesOnlyTheTestWindow)
{
    auto windows = makeWindows(true);
    log_.clear();
    windows->togglePopover();
    QPointer<MeetingListWindow> window = windows->testWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"Vantory UI Test"_s);
    EXPECT_EQ(log_, (QStringList{u"refresh"_s, u"list windowed"_s}));
    EXPECT_FALSE(windows->popover()->isVisible());
    EXPECT_EQ(windows->listPresentation().kind(), Kind::closed);

    windows->togglePopover();
    EXPECT_FALSE(windows->testWindow());
    EXPECT_EQ(windows->listPresentation().kind(), Kind::closed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));

    // A new window at each opening.
    windows->togglePopover();
    EXPECT_TRUE(windows->testWindow());
    EXPECT_FALSE(windows->popover()->isVisible());
}

TEST_F(StatusItemWindowsTest, TheSettingsWindowIsMadeOnceAndStartsAfreshAfterEveryClose)
{
    auto windows = makeWindows();
    log_.clear();
    windows->showSettings(PreferencesSection::meetings, false);
    QPointer<AppWindow> window = windows->settingsWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"Vantory Settings"_s);
    EXPECT_EQ(window->size(), QSize(760, 560));
    EXPECT_EQ(window->minimumSize(), QSize(680, 460));
    EXPECT_EQ(log_, QStringList{u"made meetings"_s});

    // Open: the window switches section through the navigator; "meetings" alone sends nothing.
    windows->showSettings(PreferencesSection::calendars, true);
    windows->showSettings(PreferencesSection::meetings, false);
    windows->showSettings(PreferencesSection::general, false);
    EXPECT_EQ(log_, (QStringList{u"made meetings"_s, u"request calendars +link"_s, u"request general"_s}));

    // Closed and opened again: same window at the size it had, a new view at the asked section.
    window->resize(720, 520);
    window->close();
    log_.clear();
    windows->showSettings(PreferencesSection::meetings, false);
    EXPECT_EQ(windows->settingsWindow(), window.data());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(720, 520));
    EXPECT_EQ(log_, QStringList{u"made meetings"_s});
    EXPECT_EQ(qobject_cast<QLabel*>(window->content())->text(), u"meetings"_s);
}

TEST_F(StatusItemWindowsTest, TheAboutWindowIsMadeOnceAndBroughtForward)
{
    auto windows = makeWindows();
    windows->showAbout();
    QPointer<AppWindow> window = windows->aboutWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"About Vantory"_s);
    EXPECT_EQ(window->size(), QSize(520, 500));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QWidget* content = window->content();
    window->close();
    windows->showAbout();
    EXPECT_EQ(windows->aboutWindow(), window.data());
    EXPECT_TRUE(window->isVisible());
    // The content is never rebuilt.
    EXPECT_EQ(window->content(), content);
}

// The desktop's close-window key closes each window of the application as its close button does:
// every binding the platform gives the standard key (Ctrl+W; Ctrl+F4 where the theme adds it).
TEST_F(StatusItemWindowsTest, EachWindowClosesWithTheDesktopsCloseWindowKey)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(QKeySequence::Close);
    ASSERT_FALSE(bindings.isEmpty()) << "the platform gives no close-window key";
    const struct {
        const char* name;
        std::function<QWidget*(StatusItemWindows&)> open;
    } windowsToClose[] = {
        {"settings",
         [](StatusItemWindows& w) -> QWidget* {
             w.showSettings(PreferencesSection::general, false);
             return w.settingsWindow();
         }},
        {"about",
         [](StatusItemWindows& w) -> QWidget* {
             w.showAbout();
             return w.aboutWindow();
         }},
        {"detached list",
         [](StatusItemWindows& w) -> QWidget* {
             w.togglePopover();
             if (!QTest::qWaitForWindowExposed(w.popover()))
                 return nullptr;
             w.detachPopover(w.popover()->pos() + QPoint(40, 40));
             return w.listPresentation().detachedWindow();
         }},
    };
    for (const QKeySequence& binding : bindings) {
        for (const auto& entry : windowsToClose) {
            SCOPED_TRACE(entry.name + (u" "_s + binding.toString()).toStdString());
            auto windows = makeWindows();
            QPointer<QWidget> window = entry.open(*windows);
            ASSERT_TRUE(window);
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
            QTest::keySequence(target, binding);
            EXPECT_TRUE(!window || !window->isVisible());
            EXPECT_EQ(windows->listPresentation().kind(), Kind::closed);
        }
    }
}

// A close-window key held down (or left down: a press whose release went to a window gone, where a
// sender closed it) repeats for as long as it stays down. It closes the window it was pressed in, at
// the release of its first repeat (a press alone only arms the window), never the next one of the
// application's windows that comes to the front while it is down, nor the same window opened again:
// the settings window opens as often as asked for. The X server repeats a key as a release and a
// press at the same time, which Qt marks as a repeat only when it finds both queued.
TEST_F(StatusItemWindowsTest, AHeldCloseWindowKeyClosesOnlyTheWindowItWasPressedIn)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(QKeySequence::Close);
    ASSERT_FALSE(bindings.isEmpty()) << "the platform gives no close-window key";
    const auto activate = [](QWidget* window) {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    };
    const auto focusIn = [](QWidget* window) {
        return QApplication::focusWidget() && QApplication::focusWidget()->window() == window
                   ? QApplication::focusWidget()
                   : window;
    };
    quint64 time = 1000;
    const auto release = [&](QWidget* target, const QKeyCombination& key, bool marked) {
        QKeyEvent event(QEvent::KeyRelease, key.key(), key.keyboardModifiers(), QString(), marked);
        event.setTimestamp(time);
        QApplication::sendEvent(target, &event);
    };
    enum class Press { first, markedRepeat, unmarkedRepeat };
    // A press of the key and no release; a repeat comes after a release at the same time, both
    // marked by Qt or neither.
    const auto press = [&](QWidget* window, const QKeyCombination& key, Press kind) {
        QWidget* target = focusIn(window);
        time += 40;
        if (kind != Press::first)
            release(target, key, kind == Press::markedRepeat);
        // As the platform hands Qt a key press: first to the shortcuts, then to the focused widget.
        if (qt_sendShortcutOverrideEvent(target, time, key.key(), key.keyboardModifiers(), QString(),
                                         kind == Press::markedRepeat))
            return;
        QKeyEvent event(QEvent::KeyPress, key.key(), key.keyboardModifiers(), QString(), kind == Press::markedRepeat);
        event.setTimestamp(time);
        QApplication::sendEvent(target, &event);
    };
    // The key let go.
    const auto letGo = [&](QWidget* window, const QKeyCombination& key) {
        time += 40;
        release(focusIn(window), key, false);
    };
    for (const QKeySequence& binding : bindings) {
        for (const Press repeat : {Press::markedRepeat, Press::unmarkedRepeat}) {
            SCOPED_TRACE(binding.toString().toStdString()
                         + (repeat == Press::markedRepeat ? ", repeats marked" : ", repeats unmarked"));
            const QKeyCombination key = binding[0];
            auto windows = makeWindows();
            windows->showDetachedList(StatusItemWindows::ListOpening::askedFor);
            QPointer<MeetingListWindow> list = windows->listPresentation().detachedWindow();
            ASSERT_TRUE(list);
            windows->showSettings(PreferencesSection::general, false);
            AppWindow* settings = windows->settingsWindow();
            ASSERT_TRUE(activate(settings));
            press(settings, key, Press::first);
            ASSERT_TRUE(settings->isVisible()) << "the press alone closed the window";
            press(settings, key, repeat);
            ASSERT_FALSE(settings->isVisible()) << "the first repeat's release closes the window it was pressed in";

            // The list comes to the front while the key is still down: its repeats leave it open.
            ASSERT_TRUE(activate(list));
            press(list, key, repeat);
            press(list, key, repeat);
            EXPECT_TRUE(list && list->isVisible()) << "a repeat of the key closed the list";
            EXPECT_EQ(windows->listPresentation().kind(), Kind::detached);

            // The gear opens the settings again, and they stay.
            windows->showSettings(PreferencesSection::general, false);
            ASSERT_TRUE(activate(settings));
            press(settings, key, repeat);
            press(settings, key, repeat);
            EXPECT_TRUE(settings->isVisible()) << "a repeat of the key closed the settings opened again";

            // So does About, also when the key is let go there.
            AppWindow* about = (windows->showAbout(), windows->aboutWindow());
            ASSERT_TRUE(activate(about));
            press(about, key, repeat);
            letGo(about, key);
            EXPECT_TRUE(about->isVisible()) << "a repeat of the key closed About";

            // The key pressed again closes the window in front at its release.
            press(about, key, Press::first);
            EXPECT_TRUE(about->isVisible()) << "the press alone closed About";
            letGo(about, key);
            EXPECT_FALSE(about->isVisible());
            if (list)
                list->close();
        }
    }
}

// Screenshots of the popover with a list and of the About window, at the screen's scale.
TEST_F(StatusItemWindowsTest, ScreenshotAtScale)
{
    auto windows = makeWindows();
    windows->togglePopover();
    MeetingListPopover* popover = windows->popover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    const QString scale = QString::number(popover->devicePixelRatio()) + u'x';
    EXPECT_FALSE(saveScreenshot(popover->grab().toImage(), u"popover-"_s + scale).isEmpty());
    windows->closePopover();

    windows->showAbout();
    AppWindow* about = windows->aboutWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    EXPECT_FALSE(saveScreenshot(about->grab().toImage(), u"about-"_s + scale).isEmpty());
}

class AboutViewTest : public ::testing::Test {
protected:
    QStringList opened_;
    AboutView::OpenURL recorder_ = [this](const Url& url) { opened_ << url.text(); };
    const Url repo_ = *Url::parse(u"https://github.com/vantory/vantory"_s);
};

QStringList buttonTitles(const AboutView& view)
{
    QStringList titles;
    for (const QPushButton* button : view.buttons())
        titles << button->text();
    return titles;
}

TEST_F(AboutViewTest, ShowsTheBuildsVersionAndFallsBackWhenItHasNone)
{
    EXPECT_EQ(AboutInfo::make(u"1.4.0"_s, u"57"_s, repo_).versionLine(), u"Version 1.4.0 (57)"_s);
    EXPECT_EQ(AboutInfo::make(QString(), QString(), repo_).versionLine(), u"Version 0.2.2 (1)"_s);
    AboutView view({}, AboutInfo::make(u"1.4.0"_s, u"57"_s, repo_), recorder_, lightStyle());
    EXPECT_EQ(view.versionLabel()->text(), u"Version 1.4.0 (57)"_s);

    // The build system's values: the project's version and an https project page.
    const AboutInfo built = AboutInfo::fromBuild();
    EXPECT_FALSE(built.version.isEmpty());
    EXPECT_FALSE(built.build.isEmpty());
    EXPECT_EQ(built.repoURL.scheme(), u"https"_s);
}

TEST_F(AboutViewTest, ButtonsOpenTheProjectPagesAndTheUpdateButtonOnlyWithAnAction)
{
    AboutView view({}, AboutInfo::make(u"1.4.0"_s, u"57"_s, repo_), recorder_, lightStyle());
    EXPECT_EQ(buttonTitles(view), (QStringList{u"Release Notes"_s, u"GitHub"_s}));
    for (QPushButton* button : view.buttons())
        button->click();
    EXPECT_EQ(opened_,
              (QStringList{u"https://github.com/vantory/vantory/releases"_s, u"https://github.com/vantory/vantory"_s}));

    int checks = 0;
    AboutView withUpdates([&] { ++checks; }, AboutInfo::make(u"1"_s, u"1"_s, repo_), recorder_, lightStyle());
    EXPECT_EQ(buttonTitles(withUpdates), (QStringList{u"Release Notes"_s, u"Check for Updates"_s, u"GitHub"_s}));
    withUpdates.buttons().at(1)->click();
    EXPECT_EQ(checks, 1);

    // A segment that makes no link opens nothing.
    opened_.clear();
    view.openRepositoryPath(u"no spaces allowed"_s);
    EXPECT_TRUE(opened_.isEmpty());
}

} // namespace
} // namespace vantory
