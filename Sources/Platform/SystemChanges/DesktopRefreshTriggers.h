#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkRefreshTriggers.h"

#include <QDBusConnection>

namespace vantory {

// The desktop's triggers of a feed refresh: the login manager's wake signal on `systemBus`
// (from its owner only) and the network information backend's reachability.
CalendarLinkRefreshTriggers desktopRefreshTriggers(QDBusConnection systemBus = QDBusConnection::systemBus());

} // namespace vantory
