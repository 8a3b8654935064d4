#include "Vantory/App/PopupHotkeyFilter.h"

#include "Platform/X11/X11KeyGrabber.h"

#include <QApplication>
#include <QKeyEvent>

namespace vantory {

PopupHotkeyFilter::PopupHotkeyFilter(X11KeyGrabber& grabber, QObject* parent) : QObject(parent), grabber_(grabber)
{
}

bool PopupHotkeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Without a pop-up the grabs take the presses themselves, and a window of ours that sees one
    // (the shortcut recorder) is meant to.
    if (event->type() == QEvent::KeyPress && QApplication::activePopupWidget()) {
        const auto* press = static_cast<const QKeyEvent*>(event);
        if (!press->isAutoRepeat()
            && grabber_.pressReachedApplication(press->nativeScanCode(), press->nativeModifiers()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantory
