#pragma once

#include <QAbstractNativeEventFilter>

// Keeps the application's pop-up open while it holds the keyboard and the server's focus moves
// under it. During a keyboard grab every key goes to the grabbing window, wherever the focus is; a
// window manager may still move the focus meanwhile (one that catches up late on a busy machine
// does, seconds after the user asked for nothing). Qt takes the focus leaving its windows as the
// application going inactive and closes every pop-up, so the list would flash and vanish. While
// held, this filter keeps those focus-outs, which the server marks as happening during a grab,
// from Qt; when the grab ends the server reports where the focus is, and Qt follows that.
// Installed on the application at construction; does nothing off X11. GUI thread only.
namespace vantory {

class X11GrabbedFocusFilter final : public QAbstractNativeEventFilter {
public:
    X11GrabbedFocusFilter();

    // Whether one of the application's windows holds the keyboard grab now.
    void setKeyboardHeld(bool held) { keyboardHeld_ = held; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool keyboardHeld_ = false;
};

} // namespace vantory
