#pragma once

#include <QObject>

namespace vantory {

class X11KeyGrabber;

// Keeps the global hot keys working while one of the application's pop-ups (the meeting list's
// popover) is open: a pop-up holds the keyboard, so the server gives the application's window the
// presses that the hot keys' grabs would have taken. Installed on the application, it hands those
// presses to the grabber and keeps them from the pop-up.
class PopupHotkeyFilter final : public QObject {
public:
    explicit PopupHotkeyFilter(X11KeyGrabber& grabber, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    X11KeyGrabber& grabber_;
};

} // namespace vantory
