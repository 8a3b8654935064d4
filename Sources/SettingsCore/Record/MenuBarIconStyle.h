#pragma once

#include "SharedCore/EnumText.h"

#include <QString>

#include <array>

namespace vantory {

// Colour of the menu-bar calendar icon. Stored by raw text.
enum class MenuBarIconStyle { color, monochrome };

template <> struct EnumCases<MenuBarIconStyle> {
    static constexpr std::array values{MenuBarIconStyle::color, MenuBarIconStyle::monochrome};
};

QString rawValue(MenuBarIconStyle value);
QString displayName(MenuBarIconStyle value);

} // namespace vantory
