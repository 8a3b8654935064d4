#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QString>

namespace vantory {

// One day of the meeting list.
struct MeetingSection {
    // The start of the day in the display zone; also the section's identity.
    Instant date{};
    // The day as shown ("Mar 4, 2025" in en_US), or "Today".
    QString title{};
    // The day's meetings, by start.
    QList<Meeting> meetings{};

    Instant id() const { return date; }

    friend bool operator==(const MeetingSection&, const MeetingSection&) = default;
};

} // namespace vantory
