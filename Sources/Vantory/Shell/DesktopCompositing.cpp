#include "Vantory/Shell/DesktopCompositing.h"

#include "Platform/X11/X11Connection.h"

#include <QGuiApplication>

namespace vantory {

DesktopCompositing& DesktopCompositing::instance()
{
    static DesktopCompositing* const shared = new DesktopCompositing(qApp);
    return *shared;
}

void DesktopCompositing::follow(X11Connection* connection)
{
    const bool before = blendsWindows();
    disconnect(subscription_);
    connection_ = connection;
    if (connection)
        subscription_ =
            connect(connection, &X11Connection::compositingManagerChanged, this, &DesktopCompositing::changed);
    if (blendsWindows() != before)
        Q_EMIT changed();
}

bool DesktopCompositing::blendsWindows() const
{
    // Only windows on the X server are blended by its compositing manager, or not at all.
    if (!connection_ || !connection_->isConnected() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return connection_->compositingManagerRunning();
}

} // namespace vantory
