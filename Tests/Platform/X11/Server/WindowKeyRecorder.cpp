/*
 * Counts presses of one key sent to a window's widgets, through an application-wide filter that
 * lets each event through.
 */
#include "Platform/X11/Server/WindowKeyRecorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vantory::test {

WindowKeyRecorder::WindowKeyRecorder(const QWidget& window, int key) : window_(window), key_(key)
{
    qApp->installEventFilter(this);
}

bool WindowKeyRecorder::eventFilter(QObject* watched, QEvent* event)
{
    // The QWindow gets the key press too; the widget check keeps it from the cast.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == &window_ && static_cast<QKeyEvent*>(event)->key() == key_)
        ++count;
    return false;
}

} // namespace vantory::test
