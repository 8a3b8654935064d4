/*
 * Creates the empty snapshot on first use and returns that same object afterwards.
 */
#include "LauncherCore/Repository/MeetingSnapshot.h"

namespace vantory {

const MeetingSnapshot& MeetingSnapshot::empty()
{
    static const MeetingSnapshot value{.generatedAt = Instant::fromMSecsSinceEpoch(0)};
    return value;
}

} // namespace vantory
