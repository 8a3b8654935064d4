#pragma once

#include <QObject>
#include <QPointer>

namespace vantory {

class X11Connection;

// Whether the desktop blends translucent windows with what lies behind them. On X11 that takes a
// compositing manager; without one a translucent window shows black wherever it draws nothing, so
// panels then shape themselves to what they draw. Wayland always blends; so does anything that is
// not known (no X connection followed), which keeps the translucent path. GUI thread only.
class DesktopCompositing : public QObject {
    Q_OBJECT

public:
    // The application's one instance; created on first use.
    static DesktopCompositing& instance();

    // Follows the compositing manager seen by `connection` (null: none known) from now on.
    void follow(X11Connection* connection);
    bool blendsWindows() const;

Q_SIGNALS:
    void changed();

private:
    using QObject::QObject;

    QPointer<X11Connection> connection_;
    QMetaObject::Connection subscription_;
};

} // namespace vantory
