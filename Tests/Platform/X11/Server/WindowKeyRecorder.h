#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vantory::test {

// Counts the presses of one key that reach any widget of a window, whichever of its widgets has the
// focus.
class WindowKeyRecorder : public QObject {
public:
    WindowKeyRecorder(const QWidget& window, int key) : window_(window), key_(key) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == &window_ && static_cast<QKeyEvent*>(event)->key() == key_)
            ++count;
        return false;
    }

private:
    const QWidget& window_;
    int key_;
};

} // namespace vantory::test
