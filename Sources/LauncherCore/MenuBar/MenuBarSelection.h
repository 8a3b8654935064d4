#pragma once

#include "LauncherCore/Meetings/Meeting.h"

namespace vantory {

// The meeting the status item shows, and whether it was chosen as joinable (it has a join link
// and is in its join window).
struct MenuBarSelection {
    Meeting meeting;
    bool isJoinable = false;

    friend bool operator==(const MenuBarSelection&, const MenuBarSelection&) = default;
};

} // namespace vantory
