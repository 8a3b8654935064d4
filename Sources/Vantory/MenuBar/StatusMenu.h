#pragma once

#include "Platform/StatusNotifier/StatusMenuEntry.h"

#include <QList>

#include <functional>

namespace vantory {

// What the status menu's entries do; each holds its target weakly and does nothing once it is gone.
struct StatusMenuActions {
    std::function<void()> openMeetingList;
    // The full refresh; the controller also downloads the calendar-link feeds again.
    std::function<void()> refresh;
    std::function<void()> showSettings;
    std::function<void()> showAbout;
    // Empty: there is no update action, and no entry for it.
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
};

// The status menu, built anew each time it is shown: "Open Vantory", "Refresh", a separator,
// "Settings…", "About Vantory", "Check for Updates…" when there is an update action, a separator and
// "Quit Vantory". No entry shows a key: none reaches the menu, open or closed (the panel host or the
// tray draws it, and a Super key is the desktop's).
QList<StatusMenuEntry> statusMenuEntries(const StatusMenuActions& actions);

} // namespace vantory
