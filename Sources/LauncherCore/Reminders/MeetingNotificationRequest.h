#pragma once

#include "SharedCore/Instant.h"

#include <QString>

namespace vantory {

// One system notification to show at `fireDate`. The identifier carries the meeting, the lead time
// and the fire date ("meeting-<meeting id>-<lead minutes>-<whole seconds of fireDate>"), so a moved
// meeting or a changed lead time gives a new identifier and the old request can be withdrawn as stale.
struct MeetingNotificationRequest {
    QString id;
    // The meeting's title, or a redacted one; plain text.
    QString title;
    // The countdown line, e.g. "Starts in 5 minutes".
    QString body;
    Instant fireDate;
    QString meetingID;

    friend bool operator==(const MeetingNotificationRequest&, const MeetingNotificationRequest&) = default;
};

} // namespace vantory
