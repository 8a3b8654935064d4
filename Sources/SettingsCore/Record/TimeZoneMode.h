#pragma once

#include "SharedCore/EnumText.h"

#include <QString>

#include <array>

namespace vantory {

// Whether times follow the system zone or a zone the user chose. Stored by raw text.
enum class TimeZoneMode { automatic, manual };

template <> struct EnumCases<TimeZoneMode> {
    static constexpr std::array values{TimeZoneMode::automatic, TimeZoneMode::manual};
};

QString rawValue(TimeZoneMode value);
QString displayName(TimeZoneMode value);

} // namespace vantory
