#pragma once

#include "LauncherCore/Meetings/Meeting.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantory {

// Which meeting to join by itself now, and every meeting that was eligible for it. The caller marks
// all of those as considered, so none of them is ever joined automatically later.
struct AutoJoinDecision {
    std::optional<Meeting> meeting;
    // In input order, each meeting's merged copies after it (sorted); empty exactly when there is no
    // meeting.
    QList<QString> consideredMeetingIDs;

    friend bool operator==(const AutoJoinDecision&, const AutoJoinDecision&) = default;
};

} // namespace vantory
