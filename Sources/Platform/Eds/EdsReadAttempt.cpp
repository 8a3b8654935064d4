/*
 * Settles on one reason for a calendar left without contents: the checks run in order of
 * precedence, so a lost backend hides a recorded failure or passed deadline.
 */
#include "Platform/Eds/EdsReadAttempt.h"

namespace vantory {

std::optional<EdsReadAttempt::Report> EdsReadAttempt::skipReport(const QString& uid, bool deadlinePassed) const
{
    if (backendGone)
        return Report{QStringLiteral("Calendar %1 kept losing its backend and is skipped").arg(uid)};
    if (!skip.isEmpty())
        return Report{skip, skipLevel};
    if (deadlinePassed)
        return Report{QStringLiteral("Calendar %1 did not answer in time and is skipped").arg(uid)};
    return std::nullopt;
}

} // namespace vantory
