#pragma once

#include "SettingsCore/Record/ShortcutSettings.h"
#include "SharedCore/EnumText.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace vantory {

// What each of the four global hot keys does. Earlier actions win a shortcut that two share.
enum class HotkeyAction { togglePopover, joinNextMeeting, createMeeting, openClipboardLink };

template <> struct EnumCases<HotkeyAction> {
    static constexpr std::array values{HotkeyAction::togglePopover, HotkeyAction::joinNextMeeting,
                                       HotkeyAction::createMeeting, HotkeyAction::openClipboardLink};
};

QString rawValue(HotkeyAction action);
QString displayName(HotkeyAction action);

// The number the system hot key is registered under: 1 to 4, in the order of the cases.
quint32 hotkeyID(HotkeyAction action);
std::optional<HotkeyAction> hotkeyAction(quint32 hotkeyID);

// The action's shortcut text in the settings.
QString shortcut(HotkeyAction action, const ShortcutSettings& settings);
void setShortcut(HotkeyAction action, ShortcutSettings& settings, const QString& text);

} // namespace vantory
