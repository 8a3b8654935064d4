#include "Vantory/MenuBar/CloseWindowKey.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <vector>

namespace vantory {
namespace {

// One key event as the platform hands it to Qt, or the keyboard's focus moving: a press goes to the
// shortcuts first, then to the window (which passes it to its focused widget), a release to the
// window. Each goes to the window, or to another window of the application; it says whether it
// closes the window it reaches. Before an event a window, if closed, is opened again.
struct KeyEventSent {
    enum class Kind { press, release, focus } kind;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint64 time = 0;
    // Qt's own mark: it marks a press (and the release before it) when it finds a release and a
    // press of the key at one time queued together.
    bool markedRepeat = false;
    bool closes = false;
    bool inOtherWindow = false;
};

KeyEventSent press(int key, quint64 time, bool markedRepeat = false)
{
    const Qt::KeyboardModifiers modifiers = Qt::ControlModifier;
    return {KeyEventSent::Kind::press, key, modifiers, time, markedRepeat, false};
}

KeyEventSent release(int key, quint64 time, bool closes, bool markedRepeat = false)
{
    // As the server sends it: the modifier state of the keys down before it, Ctrl's own not yet
    // gone at its release, and gone at the W's after it.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Control ? Qt::ControlModifier : Qt::NoModifier;
    return {KeyEventSent::Kind::release, key, modifiers, time, markedRepeat, closes};
}

// The same, sent to another window of the application.
KeyEventSent inOtherWindow(KeyEventSent sent)
{
    sent.inOtherWindow = true;
    return sent;
}

// The keyboard's focus moves to the window, or to the other window.
KeyEventSent focusTo(bool otherWindow)
{
    return {KeyEventSent::Kind::focus, 0, Qt::NoModifier, 0, false, false, otherWindow};
}

constexpr bool closes = true;
constexpr bool staysOpen = false;
constexpr bool marked = true;
constexpr bool theOtherWindow = true;
constexpr bool theWindow = false;

// Ctrl+W pressed and released as `xdotool key` sends it: both presses, then both releases in the
// same order, the W's closing the window; each key at a time of its own (the server's), or all at
// one (a sender's).
std::vector<KeyEventSent> tap(quint64 ctrlTime, quint64 wTime, quint64 releaseTime)
{
    return {press(Qt::Key_Control, ctrlTime), press(Qt::Key_W, wTime), release(Qt::Key_Control, releaseTime, staysOpen),
            release(Qt::Key_W, releaseTime + 5, closes)};
}

std::vector<KeyEventSent> tap(quint64 time)
{
    std::vector<KeyEventSent> events = tap(time, time, time);
    events.back().time = time;
    return events;
}

std::vector<KeyEventSent> operator+(std::vector<KeyEventSent> a, const std::vector<KeyEventSent>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<KeyEventSent> times(int count, const std::vector<KeyEventSent>& events)
{
    std::vector<KeyEventSent> all;
    for (int i = 0; i < count; ++i)
        all = all + events;
    return all;
}

// The real key held down: the server repeats it as a release and a press at one time (marked by Qt
// or not), the first release closing the window it was pressed in; the repeats after it reach the
// window opened again. Then the key is let go and pressed anew.
std::vector<KeyEventSent> heldThenPressedAgain(quint64 from)
{
    return {press(Qt::Key_Control, from),
            press(Qt::Key_W, from + 10),
            release(Qt::Key_W, from + 670, closes),
            press(Qt::Key_W, from + 670),
            release(Qt::Key_W, from + 710, staysOpen, marked),
            press(Qt::Key_W, from + 710, marked),
            release(Qt::Key_W, from + 750, staysOpen),
            press(Qt::Key_W, from + 750),
            release(Qt::Key_W, from + 790, staysOpen),
            release(Qt::Key_Control, from + 800, staysOpen),
            press(Qt::Key_Control, from + 1000),
            press(Qt::Key_W, from + 1010),
            release(Qt::Key_W, from + 1060, closes),
            release(Qt::Key_Control, from + 1070, staysOpen)};
}

class CloseWindowKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QKeySequence::keyBindings(QKeySequence::Close).contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
            GTEST_SKIP() << "the platform gives the close-window key no Ctrl+W";
    }

    // A window with a focused line in it, the close-window key on it.
    static std::unique_ptr<QWidget> makeWindow()
    {
        auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new QLineEdit);
        new CloseWindowKey(window.get());
        window->resize(300, 120);
        return window;
    }

    static ::testing::AssertionResult focused(QWidget& window)
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return ::testing::AssertionFailure() << "the window never became active";
        return ::testing::AssertionSuccess();
    }

    // What the platform would hand Qt.
    static void send(QWidget& window, const KeyEventSent& sent)
    {
        QObject* target = window.windowHandle() ? static_cast<QObject*>(window.windowHandle()) : &window;
        if (sent.kind == KeyEventSent::Kind::release) {
            QKeyEvent event(QEvent::KeyRelease, sent.key, sent.modifiers, QString(), sent.markedRepeat);
            event.setTimestamp(sent.time);
            QApplication::sendEvent(target, &event);
            return;
        }
        if (!qt_sendShortcutOverrideEvent(target, sent.time, sent.key, sent.modifiers, QString(), sent.markedRepeat)) {
            QKeyEvent event(QEvent::KeyPress, sent.key, sent.modifiers, QString(), sent.markedRepeat);
            event.setTimestamp(sent.time);
            QApplication::sendEvent(target, &event);
        }
    }
};

// Each new press of Ctrl+W arms the window it was pressed in, and the release of its W closes it,
// whatever modifiers are down by then, however the key was sent: by the server (a time of its own),
// or to the window as an event (XSendEvent, as `xdotool key --window` and some assistive tools do:
// time 0, CurrentTime, for each key, or one time for a press and its release, which Qt takes for a
// repeat when it finds them queued together). A press alone closes nothing yet, a release alone
// nothing; a release closes nothing once the window lost the keyboard after the press, nor in
// another window. A key held down closes only the one window it was pressed in, at its first
// repeat, however many of its repeats reach the window opened again after it: a repeat never arms.
// Nothing a series of sent keys leaves behind changes that, nor keeps a later real press from
// closing the window.
TEST_F(CloseWindowKeyTest, EachNewPressClosesTheWindowAtItsReleaseHoweverItWasSentAndAHeldKeyOnlyOne)
{
    const struct {
        const char* name;
        std::vector<KeyEventSent> events;
    } sequences[] = {
        {"the real key", tap(1000, 1010, 1040) + tap(2000, 2010, 2040) + tap(3000, 3010, 3040)},
        {"the real key, the W let go before Ctrl",
         {press(Qt::Key_Control, 1000), press(Qt::Key_W, 1010), release(Qt::Key_W, 1040, closes),
          release(Qt::Key_Control, 1050, staysOpen)}},
        {"a press without its release", {press(Qt::Key_Control, 1000), press(Qt::Key_W, 1010)}},
        {"a release alone, of the real key and of one sent",
         {release(Qt::Key_W, 1040, staysOpen), release(Qt::Key_Control, 1050, staysOpen),
          release(Qt::Key_W, 0, staysOpen)}},
        {"a press then its release, then the release again",
         tap(1000, 1010, 1040) + std::vector{release(Qt::Key_W, 1045, staysOpen), release(Qt::Key_W, 0, staysOpen)}},
        {"sent to the window, each key at time 0, a series", times(4, tap(0))},
        {"sent to the window, the W alone at time 0, Qt marking the presses after the first",
         {press(Qt::Key_W, 0), release(Qt::Key_W, 0, closes, marked), press(Qt::Key_W, 0, marked),
          release(Qt::Key_W, 0, closes, marked), press(Qt::Key_W, 0, marked), release(Qt::Key_W, 0, closes)}},
        {"sent to the window, each press and its release at one time of their own", tap(500) + tap(900)},
        {"sent to the window, every key of the series at one time", times(3, tap(700))},
        {"sent to the window, the W alone, every press and release at one time",
         {press(Qt::Key_W, 700), release(Qt::Key_W, 700, closes), press(Qt::Key_W, 700),
          release(Qt::Key_W, 700, closes, marked), press(Qt::Key_W, 700, marked), release(Qt::Key_W, 700, closes)}},
        {"a series sent at time 0, then the real key", times(3, tap(0)) + tap(5000, 5010, 5040)},
        {"a series sent at time 0, then the W alone from the real keyboard",
         times(3, tap(0)) + std::vector{press(Qt::Key_W, 5000), release(Qt::Key_W, 5040, closes)}},
        {"the real key held down", heldThenPressedAgain(1000)},
        {"a series sent at time 0, then the real key held down", times(3, tap(0)) + heldThenPressedAgain(5000)},
        {"a series sent at one time, then the real key held down", times(2, tap(700)) + heldThenPressedAgain(5000)},
        {"the real key left down in another window: its repeats only, then a new press",
         {release(Qt::Key_W, 1670, staysOpen), press(Qt::Key_W, 1670), release(Qt::Key_W, 1710, staysOpen, marked),
          press(Qt::Key_W, 1710, marked), release(Qt::Key_W, 1750, staysOpen), press(Qt::Key_W, 1750),
          release(Qt::Key_W, 1790, staysOpen), press(Qt::Key_W, 2010), release(Qt::Key_W, 2050, closes)}},
        {"the window lost the keyboard between the press and the release",
         std::vector{press(Qt::Key_Control, 1000), press(Qt::Key_W, 1010), focusTo(theOtherWindow), focusTo(theWindow),
                     release(Qt::Key_Control, 1040, staysOpen), release(Qt::Key_W, 1045, staysOpen)}
             + tap(2000, 2010, 2040)},
        {"the release in another window",
         std::vector{press(Qt::Key_Control, 1000), press(Qt::Key_W, 1010), focusTo(theOtherWindow),
                     inOtherWindow(release(Qt::Key_Control, 1040, staysOpen)),
                     inOtherWindow(release(Qt::Key_W, 1045, staysOpen)), focusTo(theWindow)}
             + tap(2000, 2010, 2040)},
    };
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        const std::unique_ptr<QWidget> window = makeWindow();
        const std::unique_ptr<QWidget> other = makeWindow();
        ASSERT_TRUE(focused(*window));
        int number = 0;
        for (const KeyEventSent& sent : sequence.events) {
            ++number;
            QWidget& reached = sent.inOtherWindow ? *other : *window;
            QWidget& notReached = sent.inOtherWindow ? *window : *other;
            if (sent.kind == KeyEventSent::Kind::focus || !reached.isVisible()) {
                ASSERT_TRUE(focused(reached)) << "event " << number;
            }
            if (sent.kind == KeyEventSent::Kind::focus)
                continue;
            const bool othersWasOpen = notReached.isVisible();
            send(reached, sent);
            const bool closed = !reached.isVisible();
            EXPECT_EQ(closed, sent.closes)
                << "event " << number << " (" << (sent.kind == KeyEventSent::Kind::press ? "press" : "release")
                << " at " << sent.time << ", " << (sent.key == Qt::Key_W ? "W" : "Ctrl") << ")";
            EXPECT_EQ(notReached.isVisible(), othersWasOpen)
                << "event " << number << " closed a window it never reached";
        }
    }
}

} // namespace
} // namespace vantory
