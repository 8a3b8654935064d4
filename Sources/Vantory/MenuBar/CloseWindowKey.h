#pragma once

#include <QObject>

#include <optional>

class QKeyEvent;
class QWidget;

namespace vantory {

// The desktop's close-window key (every binding the platform gives it) for one top-level window:
// closes it as its button does, at the release of a new press of the key in it, however the key was
// sent. A new press only arms the window, so that it stays while the sender finishes its chord:
// `xdotool key --window` presses each key through XTest while the window has the keyboard and sends
// it as an event once it lacks it, and a window closed at the press had its releases go nowhere,
// the keys left down on the server. Only the release of the key that armed it closes the window,
// whatever modifiers are down by then, and only while the window kept the keyboard.
// A key held down repeats, and its repeats never arm: they would close every window of the
// application that comes to the front while it is down, the same one again at each opening. The
// server's first repeat is a release, which closes the window the key was pressed in, or with
// repeat off the window closes when the key is let go. The X server repeats a key as a release and
// a press at one time, which Qt marks as a repeat only when both are already queued: such a pair
// is a repeat here whatever Qt says. Only the server's own keys repeat, though. A key sent to the
// window as an event (XSendEvent: `xdotool key --window`, some assistive tools) comes at the time 0
// (CurrentTime), at which each release of the key and its next press would pair up, and Qt marks
// that press when it finds both queued; a sender that stamps a press and its release with one time
// makes such a pair too, where the server's repeat always comes later than the press it repeats.
class CloseWindowKey final : public QObject {
public:
    // Owned by `window`, a top-level widget.
    explicit CloseWindowKey(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct KeyAt {
        int key = 0;
        quint64 timestamp = 0;
        bool operator==(const KeyAt&) const = default;
    };
    struct Press {
        KeyAt at;
        bool markedRepeat = false;
        bool isRepeat = false;
    };

    bool isInWindow(QObject* object) const;
    static bool isCloseKey(const QKeyEvent& event);
    // Read once for each press, whatever its key, which the window and its widgets each see, as a
    // shortcut override and then as itself.
    bool isRepeat(const QKeyEvent& press);

    QWidget* window_;
    // The last key press in the window, and the release that came after it, if one did.
    std::optional<Press> press_;
    std::optional<KeyAt> release_;
    // The key of the new press in the window that the shortcut took, until its release closes the
    // window or the window loses the keyboard.
    std::optional<int> armedBy_;
};

} // namespace vantory
