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

// One key event as the platform hands it to Qt: a press goes to the shortcuts first, then to the
// window (which passes it to its focused widget), a release to the window. A press says whether
// it closes the window it reaches; before a press the window, if closed, is opened again.
struct KeyEventSent {
    enum class Kind { press, release } kind;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint64 time;
    // Qt's own mark: it marks a press (and the release before it) when it finds a release and a
    // press of the key at one time queued together.
    bool markedRepeat = false;
    bool closes = false;
};

KeyEventSent press(int key, quint64 time, bool closes, bool markedRepeat = false)
{
    const Qt::KeyboardModifiers modifiers = Qt::ControlModifier;
    return {KeyEventSent::Kind::press, key, modifiers, time, markedRepeat, closes};
}

KeyEventSent release(int key, quint64 time, bool markedRepeat = false)
{
    // As the server sends it: the modifier state of the keys down before it, Ctrl's own not yet
    // gone at its release, and gone at the W's after it.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Control ? Qt::ControlModifier : Qt::NoModifier;
    return {KeyEventSent::Kind::release, key, modifiers, time, markedRepeat, false};
}

constexpr bool closes = true;
constexpr bool staysOpen = false;
constexpr bool marked = true;

// Ctrl+W pressed and released as `xdotool key` sends it: both presses, then both releases in the
// same order; each key at a time of its own (the server's), or all at one (a sender's).
std::vector<KeyEventSent> tap(quint64 ctrlTime, quint64 wTime, quint64 releaseTime)
{
    return {press(Qt::Key_Control, ctrlTime, staysOpen), press(Qt::Key_W, wTime, closes),
            release(Qt::Key_Control, releaseTime), release(Qt::Key_W, releaseTime + 5)};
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

// The real key held down while the window opens again: the server repeats it as a release and a
// press at one time (marked by Qt or not), then the key is let go and pressed anew.
std::vector<KeyEventSent> heldThenPressedAgain(quint64 from)
{
    return {press(Qt::Key_Control, from, staysOpen),
            press(Qt::Key_W, from + 10, closes),
            release(Qt::Key_W, from + 670),
            press(Qt::Key_W, from + 670, staysOpen),
            release(Qt::Key_W, from + 710, marked),
            press(Qt::Key_W, from + 710, staysOpen, marked),
            release(Qt::Key_W, from + 750),
            press(Qt::Key_W, from + 750, staysOpen),
            release(Qt::Key_W, from + 790),
            release(Qt::Key_Control, from + 800),
            press(Qt::Key_Control, from + 1000, staysOpen),
            press(Qt::Key_W, from + 1010, closes),
            release(Qt::Key_W, from + 1060),
            release(Qt::Key_Control, from + 1070)};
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

    static ::testing::AssertionResult opened(QWidget& window)
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return ::testing::AssertionFailure() << "the window never became active";
        return ::testing::AssertionSuccess();
    }

    // What the platform would hand Qt; a press reports whether the shown window closed.
    static bool send(QWidget& window, const KeyEventSent& sent)
    {
        QObject* target = window.windowHandle() ? static_cast<QObject*>(window.windowHandle()) : &window;
        if (sent.kind == KeyEventSent::Kind::release) {
            QKeyEvent event(QEvent::KeyRelease, sent.key, sent.modifiers, QString(), sent.markedRepeat);
            event.setTimestamp(sent.time);
            QApplication::sendEvent(target, &event);
            return false;
        }
        const bool wasOpen = window.isVisible();
        if (!qt_sendShortcutOverrideEvent(target, sent.time, sent.key, sent.modifiers, QString(), sent.markedRepeat)) {
            QKeyEvent event(QEvent::KeyPress, sent.key, sent.modifiers, QString(), sent.markedRepeat);
            event.setTimestamp(sent.time);
            QApplication::sendEvent(target, &event);
        }
        return wasOpen && !window.isVisible();
    }
};

// Each new press of Ctrl+W closes the window, however it was sent: by the server (a time of its
// own), or to the window as an event (XSendEvent, as `xdotool key --window` and some assistive
// tools do: time 0, CurrentTime, for each key, or one time for a press and its release, which Qt
// takes for a repeat when it finds them queued together). A key held down closes only the one
// window it was pressed in, however many of its repeats reach the window opened again after it;
// nothing a series of sent keys leaves behind changes that, nor keeps a later real press from
// closing the window.
TEST_F(CloseWindowKeyTest, EachNewPressClosesTheWindowHoweverItWasSentAndAHeldKeyOnlyOne)
{
    const struct {
        const char* name;
        std::vector<KeyEventSent> events;
    } sequences[] = {
        {"the real key", tap(1000, 1010, 1040) + tap(2000, 2010, 2040) + tap(3000, 3010, 3040)},
        {"sent to the window, each key at time 0, a series", times(4, tap(0))},
        {"sent to the window, the W alone at time 0, Qt marking the presses after the first",
         {press(Qt::Key_W, 0, closes), release(Qt::Key_W, 0, marked), press(Qt::Key_W, 0, closes, marked),
          release(Qt::Key_W, 0, marked), press(Qt::Key_W, 0, closes, marked), release(Qt::Key_W, 0)}},
        {"sent to the window, each press and its release at one time of their own", tap(500) + tap(900)},
        {"sent to the window, every key of the series at one time", times(3, tap(700))},
        {"sent to the window, the W alone, every press and release at one time",
         {press(Qt::Key_W, 700, closes), release(Qt::Key_W, 700), press(Qt::Key_W, 700, closes),
          release(Qt::Key_W, 700, marked), press(Qt::Key_W, 700, closes, marked), release(Qt::Key_W, 700)}},
        {"a series sent at time 0, then the real key", times(3, tap(0)) + tap(5000, 5010, 5040)},
        {"a series sent at time 0, then the W alone from the real keyboard",
         times(3, tap(0)) + std::vector{press(Qt::Key_W, 5000, closes), release(Qt::Key_W, 5040)}},
        {"the real key held down", heldThenPressedAgain(1000)},
        {"a series sent at time 0, then the real key held down", times(3, tap(0)) + heldThenPressedAgain(5000)},
        {"a series sent at one time, then the real key held down", times(2, tap(700)) + heldThenPressedAgain(5000)},
        {"the real key left down in another window: its repeats only, then a new press",
         {release(Qt::Key_W, 1670), press(Qt::Key_W, 1670, staysOpen), release(Qt::Key_W, 1710, marked),
          press(Qt::Key_W, 1710, staysOpen, marked), release(Qt::Key_W, 1750), press(Qt::Key_W, 1750, staysOpen),
          release(Qt::Key_W, 1790), press(Qt::Key_W, 2010, closes)}},
    };
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        const std::unique_ptr<QWidget> window = makeWindow();
        ASSERT_TRUE(opened(*window));
        int number = 0;
        for (const KeyEventSent& sent : sequence.events) {
            ++number;
            if (sent.kind == KeyEventSent::Kind::press && !window->isVisible()) {
                ASSERT_TRUE(opened(*window)) << "event " << number;
            }
            const bool closed = send(*window, sent);
            if (sent.kind == KeyEventSent::Kind::press) {
                EXPECT_EQ(closed, sent.closes) << "event " << number << " (time " << sent.time << ", "
                                               << (sent.key == Qt::Key_W ? "W" : "Ctrl") << ")";
            }
        }
    }
}

} // namespace
} // namespace vantory
