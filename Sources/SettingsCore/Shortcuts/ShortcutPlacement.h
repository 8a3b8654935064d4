#pragma once

#include "SettingsCore/Shortcuts/HotkeyAction.h"

#include <QList>

namespace vantory {

// Which preferences section shows the shortcut rows of which hot-key actions.
enum class ShortcutPlacement {
    // "Meeting list" of the Meetings pane: show or hide Vantory.
    meetingList,
    // "Join" of the Joining pane: join the next meeting, open the clipboard's meeting link.
    join,
    // "New meeting" of the Joining pane: start a new meeting.
    newMeeting,
};

// The placement's actions, in the order of HotkeyAction.
QList<HotkeyAction> actions(ShortcutPlacement placement);

} // namespace vantory
