/*
 * Sorts hot-key actions into preferences sections: one switch gives an action its single section,
 * and the public lookup filters the full action list through it.
 */
#include "SettingsCore/Shortcuts/ShortcutPlacement.h"

namespace vantory {

namespace {

ShortcutPlacement placement(HotkeyAction action)
{
    // Without a default label, compilers can warn when a new action has no section.
    switch (action) {
    case HotkeyAction::togglePopover:
        return ShortcutPlacement::meetingList;
    case HotkeyAction::joinNextMeeting:
    case HotkeyAction::openClipboardLink:
        return ShortcutPlacement::join;
    case HotkeyAction::createMeeting:
        return ShortcutPlacement::newMeeting;
    }
    Q_UNREACHABLE();
    return ShortcutPlacement::meetingList;
}

} // namespace

QList<HotkeyAction> actions(ShortcutPlacement where)
{
    QList<HotkeyAction> result;
    for (const HotkeyAction action : EnumCases<HotkeyAction>::values) {
        if (placement(action) == where)
            result.append(action);
    }
    return result;
}

} // namespace vantory
