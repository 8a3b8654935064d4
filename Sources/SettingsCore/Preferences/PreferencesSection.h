#pragma once

#include "SharedCore/EnumText.h"

#include <QString>

#include <array>

namespace vantory {

// The sections of the preferences window, in the order of its sidebar.
enum class PreferencesSection { meetings, calendars, joining, general, about };

template <> struct EnumCases<PreferencesSection> {
    static constexpr std::array values{PreferencesSection::meetings, PreferencesSection::calendars,
                                       PreferencesSection::joining, PreferencesSection::general,
                                       PreferencesSection::about};
};

QString rawValue(PreferencesSection value);
// The sidebar's title.
QString displayName(PreferencesSection value);

} // namespace vantory
