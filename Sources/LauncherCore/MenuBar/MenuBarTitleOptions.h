#pragma once

#include "SettingsCore/Record/MenuBarSettings.h"
#include "SettingsCore/Record/MenuBarTimeStyle.h"
#include "SettingsCore/Record/MenuBarTitleStyle.h"

#include <QtGlobal>

namespace vantory {

// What the menu-bar title shows, gathered from three sections of the settings.
struct MenuBarTitleOptions {
    MenuBarTitleStyle titleStyle = MenuBarTitleStyle::eventTitle;
    // In characters; anything below 4 counts as 4.
    qint64 titleMaxLength = 24;
    MenuBarTimeStyle timeStyle = MenuBarTimeStyle::countdown;
    bool use24HourClock = false;
    // Show "Meeting" instead of the event's own title.
    bool redactsTitle = false;

    // The menu-bar section's styles and length as they are, and the two flags of the other sections.
    static MenuBarTitleOptions from(const MenuBarSettings& settings, bool use24HourClock, bool redactsTitle)
    {
        return {settings.titleStyle, settings.titleMaxLength, settings.timeStyle, use24HourClock, redactsTitle};
    }

    friend bool operator==(const MenuBarTitleOptions&, const MenuBarTitleOptions&) = default;
};

} // namespace vantory
