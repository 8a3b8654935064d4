/*
 * Merges the coverage of two fetches and decides from it whether a missing meeting is really gone.
 */
#include "LauncherCore/Calendars/CalendarReadCoverage.h"

#include "LauncherCore/Calendars/MeetingCalendarID.h"

namespace vantory {

CalendarReadCoverage CalendarReadCoverage::combinedWith(const CalendarReadCoverage& other) const
{
    CalendarReadCoverage combined = *this;
    combined.readCalendarIDs.unite(other.readCalendarIDs);
    // One incomplete side makes the whole incomplete, yet the calendars it did read still count.
    combined.isComplete = isComplete && other.isComplete;
    return combined;
}

bool CalendarReadCoverage::showsAbsent(QStringView meetingID) const
{
    if (isComplete)
        return true;
    const std::optional<QString> calendar = MeetingCalendarID::of(meetingID);
    return calendar && readCalendarIDs.contains(*calendar);
}

} // namespace vantory
