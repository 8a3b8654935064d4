/*
 * Fetches Qt's own xcb connection, which callers borrow and must not close.
 */
#include "Platform/X11/QtXcbConnection.h"

#include <QGuiApplication>

namespace vantory {

xcb_connection_t* qtXcbConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace vantory
