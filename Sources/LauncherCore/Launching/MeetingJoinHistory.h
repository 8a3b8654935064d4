#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace vantory {

// When the user joined meetings, grouped by a folded form of the title, for the last 90 days.
// A plain value. Lists keep the order of recording; after any pruning no list is empty.
struct MeetingJoinHistory {
    static constexpr qint64 retention = 7'776'000; // seconds: 90 days

    QMap<QString, QList<Instant>> joins;

    // The title trimmed of white space and line breaks, then folded for case and diacritics;
    // nothing for a blank title.
    static std::optional<QString> key(const Meeting& meeting);

    // Prunes at `date` (the join's own date, not the current time), then records the join under
    // the meeting's key when it has one.
    void record(const Meeting& meeting, Instant date);
    // Joins under the meeting's key strictly after `now` minus the retention, including joins
    // dated after `now`. Removes nothing.
    int count(const Meeting& meeting, Instant now) const;
    // Keeps only the dates strictly after `now` minus the retention; drops emptied keys.
    void prune(Instant now);

    friend bool operator==(const MeetingJoinHistory&, const MeetingJoinHistory&) = default;
};

} // namespace vantory
