#pragma once

#include <QObject>

class QWidget;

namespace vantory::test {

// Counts the presses of one key that reach any widget of a window, whichever of its widgets has the
// focus.
class WindowKeyRecorder : public QObject {
public:
    WindowKeyRecorder(const QWidget& window, int key);
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QWidget& window_;
    int key_;
};

} // namespace vantory::test
