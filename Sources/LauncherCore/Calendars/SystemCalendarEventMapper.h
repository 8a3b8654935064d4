#pragma once

#include "LauncherCore/Calendars/CalendarDescriptor.h"
#include "LauncherCore/Calendars/SystemCalendarEvent.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Meetings/MeetingParticipant.h"

#include <QList>
#include <QString>

#include <optional>

// Turns the events of the system calendar store into meetings: the event filter and the mapping
// of the fields, participants included. Pure functions, safe on any thread.
namespace vantory::SystemCalendarEventMapper {

struct Filter {
    bool includeEventsWithoutLinks = false;
    bool includeMaybeEvents = true;
    bool includeAllDayEvents = false;
};

// STATUS:CANCELLED.
bool isCancelled(const SystemCalendarEvent& event);
// STATUS:TENTATIVE, or the Exchange busy status TENTATIVE.
bool isTentative(const SystemCalendarEvent& event);

// The e-mail address in a calendar address: for "mailto:" (any case) the percent-decoded text up
// to the first "?" (nothing when it cannot be decoded); for any other text the decoded text when
// it holds an "@". Blank results give nothing.
std::optional<QString> emailAddress(const std::optional<QString>& calendarAddress);

// `ownEmailAddress` is the user's address in the event's calendar; the participant whose e-mail
// equals it (in any case) is the user. A forced role replaces the attendee's own.
MeetingParticipant participant(const SystemCalendarAttendee& attendee, const std::optional<QString>& ownEmailAddress,
                               std::optional<MeetingParticipant::Role> forcedRole = std::nullopt);

// The meeting of one event occurrence, with the join link that MeetingURLExtractor finds in its
// URL, location and notes; nothing when the filter drops it. Cancelled events are always dropped.
std::optional<Meeting> meeting(const SystemCalendarEvent& event, const CalendarDescriptor& calendar,
                               const std::optional<QString>& ownEmailAddress, const Filter& filter);

// Every kept meeting of the given calendars' events, by start (equal starts keep the store's
// order). Events of a calendar that `calendars` does not describe are skipped.
QList<Meeting> meetings(const QList<SystemCalendarContents>& contents, const QList<CalendarDescriptor>& calendars,
                        const Filter& filter);

} // namespace vantory::SystemCalendarEventMapper
