#pragma once

#include <QObject>

#include <optional>

class QKeyEvent;
class QWidget;

namespace vantory {

// The desktop's close-window key (every binding the platform gives it) for one top-level window:
// closes it as its button does, at a new press only. A key held down repeats, and so does one left
// down by a release that went to the window it closed (a synthetic key whose release finds the
// window gone): its repeats would close every window of the application that comes to the front
// while it is down, the same one again at each opening. The X server repeats a key as a release and
// a press at the same time, which Qt marks as a repeat only when both are already queued: such a
// pair is a repeat here whatever Qt says.
class CloseWindowKey final : public QObject {
public:
    // Owned by `window`, a top-level widget.
    explicit CloseWindowKey(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Release {
        int key = 0;
        quint64 timestamp = 0;
    };

    bool isInWindow(QObject* object) const;
    static bool isCloseKey(const QKeyEvent& event);
    bool isRepeat(const QKeyEvent& event) const;

    QWidget* window_;
    std::optional<Release> lastRelease_;
};

} // namespace vantory
