#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

namespace vantory {

// Which calendars one fetch of meetings read through. A meeting missing from a fetch has ended or
// been deleted only when its own calendar was read: a calendar that was skipped (its backend hung
// or restarting), a link not downloaded yet or whose download failed, or a store not reachable yet
// says nothing about its meetings.
struct CalendarReadCoverage {
    // The calendars read completely.
    QSet<QString> readCalendarIDs{};
    // Every calendar that could hold a meeting was read: the sources were reachable and none of
    // their calendars was skipped. A meeting of a calendar not among the read ones then belongs to
    // a calendar the user hid or removed.
    bool isComplete = false;

    // Nothing read: what a fetch that could not reach its source reports.
    static CalendarReadCoverage nothing() { return {}; }
    // Everything read: every absence is proof.
    static CalendarReadCoverage everything() { return {{}, true}; }

    // What two sources fetched side by side read together.
    CalendarReadCoverage combinedWith(const CalendarReadCoverage& other) const;

    // Whether a meeting (or anything identified like one) missing from the fetch is known to be
    // gone: its calendar was read, or everything was.
    bool showsAbsent(QStringView meetingID) const;

    friend bool operator==(const CalendarReadCoverage&, const CalendarReadCoverage&) = default;
};

} // namespace vantory
