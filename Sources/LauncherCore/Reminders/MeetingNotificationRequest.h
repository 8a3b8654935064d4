#pragma once

#include "SharedCore/Instant.h"

#include <QString>

#include <optional>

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
    // Set by the system-notification mode to the meeting's start: a request that fell due while
    // the computer slept is then still shown at wake while the meeting has not started, its body
    // computed for that moment. Without it, a request more than a minute late is dropped (in the
    // card mode the card shown at wake takes its place).
    std::optional<Instant> showLateUntil = std::nullopt;

    friend bool operator==(const MeetingNotificationRequest&, const MeetingNotificationRequest&) = default;
};

} // namespace vantory
