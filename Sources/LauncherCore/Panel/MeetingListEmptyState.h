#pragma once

#include "LauncherCore/Calendars/CalendarAccess.h"

#include <QtGlobal>

namespace vantory {

// What the meeting list says when it has no meeting to list.
class MeetingListEmptyState {
public:
    enum class Kind {
        allHidden, // count() meetings are hidden by the user's dismissals and filters
        calendarNotGranted, // not yet asked, being asked, or write-only
        calendarDenied,
        calendarRestricted,
        noMeetings,
    };

    // With no enabled calendar link a missing system-calendar grant explains the empty list;
    // otherwise (or when granted) the hidden count does.
    MeetingListEmptyState(CalendarAccess access, qint64 hiddenCount, bool hasCalendarLinks);

    static MeetingListEmptyState allHidden(qint64 count) { return MeetingListEmptyState(Kind::allHidden, count); }
    static MeetingListEmptyState of(Kind kind) { return MeetingListEmptyState(kind, 0); }

    Kind kind() const { return kind_; }
    // The hidden count of allHidden; 0 otherwise.
    qint64 count() const { return count_; }

    friend bool operator==(const MeetingListEmptyState&, const MeetingListEmptyState&) = default;

private:
    MeetingListEmptyState(Kind kind, qint64 count) : kind_(kind), count_(count) { }

    Kind kind_;
    qint64 count_;
};

} // namespace vantory
