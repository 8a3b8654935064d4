#pragma once

#include "SharedCore/EnumText.h"

#include <QString>

#include <array>

namespace vantory {

// Order of the meeting list. Stored by raw text.
enum class MeetingListOrder { upcomingFirst, earliestFirst };

template <> struct EnumCases<MeetingListOrder> {
    static constexpr std::array values{MeetingListOrder::upcomingFirst, MeetingListOrder::earliestFirst};
};

QString rawValue(MeetingListOrder value);
QString displayName(MeetingListOrder value);

} // namespace vantory
