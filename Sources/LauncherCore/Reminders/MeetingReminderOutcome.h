#pragma once

#include "SharedCore/EnumText.h"

#include <QHashFunctions>
#include <QString>

#include <array>

namespace vantory {

// How a meeting's reminder ended. Stored by raw text inside the reminder state.
enum class MeetingReminderOutcome {
    joined, // the user joined the meeting
    autoJoined, // the meeting was joined automatically
    openedDetail, // the user opened the meeting's detail from the card
    closed, // the user closed the card
    expired, // the card timed out, or a snooze ran out with the meeting over
};

template <> struct EnumCases<MeetingReminderOutcome> {
    static constexpr std::array values{MeetingReminderOutcome::joined, MeetingReminderOutcome::autoJoined,
                                       MeetingReminderOutcome::openedDetail, MeetingReminderOutcome::closed,
                                       MeetingReminderOutcome::expired};
};

QString rawValue(MeetingReminderOutcome outcome);

inline size_t qHash(MeetingReminderOutcome outcome, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(outcome), seed);
}

} // namespace vantory
