/*
 * Connects each hot-key action to its texts, its system number and its field in the shortcut
 * settings. The switches have no default label, so the compiler can warn when a new action lacks a
 * case.
 */
#include "SettingsCore/Shortcuts/HotkeyAction.h"

namespace vantory {

QString rawValue(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::togglePopover:
        return QStringLiteral("togglePopover");
    case HotkeyAction::joinNextMeeting:
        return QStringLiteral("joinNextMeeting");
    case HotkeyAction::createMeeting:
        return QStringLiteral("createMeeting");
    case HotkeyAction::openClipboardLink:
        return QStringLiteral("openClipboardLink");
    }
    Q_UNREACHABLE();
    return {};
}

QString displayName(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::togglePopover:
        return QStringLiteral("Show or hide Vantory");
    case HotkeyAction::joinNextMeeting:
        return QStringLiteral("Join next meeting");
    case HotkeyAction::createMeeting:
        return QStringLiteral("Start a new meeting");
    case HotkeyAction::openClipboardLink:
        return QStringLiteral("Open meeting link from clipboard");
    }
    Q_UNREACHABLE();
    return {};
}

quint32 hotkeyID(HotkeyAction action)
{
    // The enum starts at 0, so togglePopover becomes 1 and openClipboardLink, value 3, becomes 4.
    // Reordering the enum changes these numbers.
    return quint32(action) + 1;
}

std::optional<HotkeyAction> hotkeyAction(quint32 hotkeyID)
{
    // Comparing against each case, rather than casting hotkeyID - 1, turns a foreign number such
    // as 0 or 5 into nothing instead of an invalid action.
    for (HotkeyAction action : allCases<HotkeyAction>()) {
        // The qualified name is needed because the parameter hides the function of the same name.
        if (vantory::hotkeyID(action) == hotkeyID)
            return action;
    }
    return std::nullopt;
}

// Returns the text exactly as stored; it may be one that does not parse.
QString shortcut(HotkeyAction action, const ShortcutSettings& settings)
{
    switch (action) {
    case HotkeyAction::togglePopover:
        return settings.togglePopover;
    case HotkeyAction::joinNextMeeting:
        return settings.joinNextMeeting;
    case HotkeyAction::createMeeting:
        return settings.createMeeting;
    case HotkeyAction::openClipboardLink:
        return settings.openClipboardLink;
    }
    Q_UNREACHABLE();
    return {};
}

// Stores the text unchecked. Its cases must pair with the same fields as shortcut(), or an action
// would read back another's text.
void setShortcut(HotkeyAction action, ShortcutSettings& settings, const QString& text)
{
    switch (action) {
    case HotkeyAction::togglePopover:
        settings.togglePopover = text;
        return;
    case HotkeyAction::joinNextMeeting:
        settings.joinNextMeeting = text;
        return;
    case HotkeyAction::createMeeting:
        settings.createMeeting = text;
        return;
    case HotkeyAction::openClipboardLink:
        settings.openClipboardLink = text;
        return;
    }
    Q_UNREACHABLE();
}

} // namespace vantory
