#pragma once

#include "SharedCore/EnumText.h"

#include <QString>

#include <array>

namespace vantory {

// Row size of the meeting list. Note the display names: `compact` reads "Comfortable". Stored by raw text.
enum class RowDensity { compact, minimal };

template <> struct EnumCases<RowDensity> {
    static constexpr std::array values{RowDensity::compact, RowDensity::minimal};
};

QString rawValue(RowDensity value);
QString displayName(RowDensity value);

} // namespace vantory
