#pragma once

#include "LauncherCore/Calendars/CalendarReadCoverage.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Repository/MeetingSection.h"
#include "SharedCore/Instant.h"

#include <QList>

#include <optional>

namespace vantory {

// What every view reads about the meetings: the day window's shown meetings, merged, filtered,
// ordered and split by day. Each shown meeting is in exactly one of todayUpcoming, todayPast and
// scheduleSections.
struct MeetingSnapshot {
    // Today's meetings that have not started or have only just started, in display order.
    QList<Meeting> todayUpcoming{};
    // Today's other meetings: in progress past the just-started window, or ended.
    QList<Meeting> todayPast{};
    // One section per other day with shown meetings, days ascending.
    QList<MeetingSection> scheduleSections{};
    // "Today" with todayUpcoming, or else the first schedule section alone (or nothing).
    QList<MeetingSection> launcherSections{};
    // The first meeting on any day that has not started or has only just started.
    std::optional<Meeting> nextMeeting{};
    // How many meetings the user's dismissals and filters hid.
    qint64 hiddenCount = 0;
    // The moment the snapshot was made for: which meetings are past or next is counted at it.
    Instant generatedAt{};
    // When the calendars whose meetings it shows were read: the start of the read it comes from,
    // or, for the meetings in hand, of the last read shown before them (nothing before any read).
    // What the list gives as "Updated".
    std::optional<Instant> calendarsReadAt{};
    // The calendars the snapshot's fetch read through: a meeting missing here has gone only when
    // this says so (nothing read before the first fetch).
    CalendarReadCoverage calendarCoverage{};

    // Nothing loaded yet: empty lists, made at the Unix epoch.
    static const MeetingSnapshot& empty();

    friend bool operator==(const MeetingSnapshot&, const MeetingSnapshot&) = default;
};

} // namespace vantory
