#pragma once

#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrence.h"
#include "LauncherCore/CalendarLinks/Mapping/CalendarLinkContext.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Meetings/MeetingParticipant.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vantory::ICSMeetingMapper {

// The meetings of a link's feed occurrences, in their order. Cancelled events are dropped, and
// so are all-day occurrences, occurrences without a join link and maybe meetings unless their
// flag lets them in. The owner (see ICSEmailAddress::ownerAddress) is marked among the
// participants, and an owner who answered TENTATIVE makes a maybe meeting. Occurrences without a
// digest get one made here.
QList<Meeting> meetings(const QList<ICSOccurrence>& occurrences, const CalendarLinkContext& context,
                        const std::optional<QString>& calendarNameGuess, bool includeEventsWithoutLinks,
                        bool includeMaybeEvents, bool includeAllDayEvents);

// The event's join link: its conference link when the extractor takes it; else a meeting link in
// its URL property, location or description, in that order; else its URL property as a plain
// link. Only the search of location and description asks `shouldContinue`; when that stops it,
// the result has no link and is not complete.
MeetingURLExtractor::ScanResult scanJoinURL(const ICSEvent& event,
                                            const MeetingURLExtractor::ContinueTest& shouldContinue);

// calendar ":" UID (CalendarEventRules::idSafeUID) ["#" ordinal] ["@" original start] "-" start, the instants in whole
// seconds since 2001 (see MeetingOccurrenceID). The ordinal tells apart masters that share a UID; the original start is
// written only when the occurrence was moved away from it.
QString occurrenceID(const ICSOccurrence& occurrence, QStringView calendarID);

} // namespace vantory::ICSMeetingMapper
