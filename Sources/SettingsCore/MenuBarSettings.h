/*
 * Groups the menu bar's display choices into one plain value, with the member initializers as its
 * defaults.
 */
#pragma once

#include "SettingsCore/MenuBarIconStyle.h"
#include "SettingsCore/MenuBarTimeStyle.h"
#include "SettingsCore/MenuBarTitleStyle.h"

#include <QtGlobal>

namespace vantory {

struct MenuBarSettings {
    MenuBarTitleStyle titleStyle = MenuBarTitleStyle::eventTitle;
    qint64 titleMaxLength = 24; // characters (grapheme clusters)
    MenuBarTimeStyle timeStyle = MenuBarTimeStyle::countdown;
    bool showJoinButton = true;
    MenuBarIconStyle iconStyle = MenuBarIconStyle::color;
    bool showsWeekdayInIcon = false;

    // Defaulted, so a field added later is compared too, provided its type has an equality
    // operator.
    friend bool operator==(const MenuBarSettings&, const MenuBarSettings&) = default;
};

} // namespace vantory
