#pragma once

#include "SharedCore/EnumText.h"

#include <QString>

#include <array>

namespace vantory {

// What the menu-bar title names. Stored by raw text.
enum class MenuBarTitleStyle { eventTitle, generic, hidden };

template <> struct EnumCases<MenuBarTitleStyle> {
    static constexpr std::array values{MenuBarTitleStyle::eventTitle, MenuBarTitleStyle::generic,
                                       MenuBarTitleStyle::hidden};
};

QString rawValue(MenuBarTitleStyle value);
QString displayName(MenuBarTitleStyle value);

} // namespace vantory
