#pragma once

#include "SharedCore/Instant.h"

#include <QString>
#include <QtGlobal>

namespace vantory {

// The status line of a reminder card: how long until or since its meeting's start.
class ReminderCardStatus {
public:
    enum class Kind { upcoming, startingNow, started };

    // Upcoming while the start is more than 30 s ahead (minutes rounded up); starting now until 60 s
    // after the start; then started (whole minutes since the start, rounded down).
    ReminderCardStatus(Instant startDate, Instant now);

    Kind kind() const { return kind_; }
    // Minutes until the start (upcoming) or since it (started); 0 when starting now.
    qint64 minutes() const { return minutes_; }

    // "In 5 min", "In 1 hr 5 min", "In 2 hr", "Starting now", "Started 3 min ago".
    QString text() const;

    friend bool operator==(const ReminderCardStatus&, const ReminderCardStatus&) = default;

private:
    Kind kind_ = Kind::startingNow;
    qint64 minutes_ = 0;
};

} // namespace vantory
