#pragma once

#include "SharedCore/EnumText.h"

#include <QString>

#include <array>

namespace vantory {

// How the menu-bar title gives the time. Stored by raw text.
enum class MenuBarTimeStyle { countdown, startTime, hidden };

template <> struct EnumCases<MenuBarTimeStyle> {
    static constexpr std::array values{MenuBarTimeStyle::countdown, MenuBarTimeStyle::startTime,
                                       MenuBarTimeStyle::hidden};
};

QString rawValue(MenuBarTimeStyle value);
QString displayName(MenuBarTimeStyle value);

} // namespace vantory
