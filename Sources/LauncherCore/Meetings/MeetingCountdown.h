#pragma once

#include "SharedCore/Instant.h"

#include <QtGlobal>

namespace vantory::MeetingCountdown {

// Whole minutes until `start`, rounded up (1 s and 60 s give 1, 61 s gives 2); 0 once started.
constexpr qint64 minutesUntilStart(Instant start, Instant now)
{
    const qint64 ms = now.msecsTo(start);
    return ms <= 0 ? 0 : (ms - 1) / 60'000 + 1;
}

} // namespace vantory::MeetingCountdown
