/*
 * Groups the menu-bar choices as plain data with their defaults, compared field by field.
 */
#pragma once

#include "SettingsCore/Record/MenuBarIconStyle.h"
#include "SettingsCore/Record/MenuBarTimeStyle.h"
#include "SettingsCore/Record/MenuBarTitleStyle.h"

#include <QtGlobal>

namespace vantory {

struct MenuBarSettings {
    MenuBarTitleStyle titleStyle = MenuBarTitleStyle::eventTitle;
    // Counting clusters means a letter with a combining accent, two code points, uses up one of
    // the 24.
    qint64 titleMaxLength = 24; // characters (grapheme clusters)
    MenuBarTimeStyle timeStyle = MenuBarTimeStyle::countdown;
    bool showJoinButton = true;
    MenuBarIconStyle iconStyle = MenuBarIconStyle::color;
    bool showsWeekdayInIcon = false;

    friend bool operator==(const MenuBarSettings&, const MenuBarSettings&) = default;
};

} // namespace vantory
