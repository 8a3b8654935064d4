#pragma once

#include "LauncherCore/CalendarLinks/CalendarLinkContext.h"
#include "LauncherCore/CalendarLinks/ICSEvent.h"
#include "LauncherCore/CalendarLinks/ICSOccurrence.h"
#include "LauncherCore/Meeting.h"
#include "LauncherCore/MeetingParticipant.h"
#include "LauncherCore/MeetingURLExtractor.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vantory::ICSMeetingMapper {

// E-mail addresses from feeds and settings are compared in this one form: trimmed of white space
// and line breaks, lower-cased, without a leading "mailto:". Blank or absent gives nothing. The
// rest is not trimmed again, so "mailto:  a@b.c" keeps its spaces.
std::optional<QString> normalized(const std::optional<QString>& address);

// Exactly one "@", something before it, a "." after it, and no white space anywhere.
bool isEmailLike(QStringView text);

// A PARTSTAT value, upper-cased but not trimmed, to a participant status; nothing or an unknown
// value gives `unknown`.
MeetingParticipant::Status status(const std::optional<QString>& partstat);

// The calendar owner's address: the configured one normalised; without one, the feed's own
// calendar name normalised when that looks like an address; else nothing.
std::optional<QString> ownerAddress(const std::optional<QString>& ownerEmail,
                                    const std::optional<QString>& calendarNameGuess);

// The meetings of a link's feed occurrences, in their order. Cancelled events are dropped, and
// so are all-day occurrences, occurrences without a join link and maybe meetings unless their
// flag lets them in. The owner (see ownerAddress) is marked among the participants, and an owner
// who answered TENTATIVE makes a maybe meeting. Occurrences without a digest get one made here.
QList<Meeting> meetings(const QList<ICSOccurrence>& occurrences, const CalendarLinkContext& context,
                        const std::optional<QString>& calendarNameGuess, bool includeEventsWithoutLinks,
                        bool includeMaybeEvents, bool includeAllDayEvents);

// The event's join link: its conference link when the extractor takes it; else a meeting link in
// its URL property, location or description, in that order; else its URL property as a plain
// link. Only the search of location and description asks `shouldContinue`; when that stops it,
// the result has no link and is not complete.
MeetingURLExtractor::ScanResult scanJoinURL(const ICSEvent& event,
                                            const MeetingURLExtractor::ContinueTest& shouldContinue);

// The UID as it stands in a meeting identifier: "%" as "%25", then "#" as "%23" and "@" as "%40",
// and a final "-" as "%2D", so that "#" and "@" mark only the ordinal and the original start and
// the identifier's last "-" is the one before the start. Other UIDs are kept as they are.
QString idSafeUID(const QString& uid);

// calendar ":" UID ["#" ordinal] ["@" original start] "-" start, the instants in whole seconds
// since 2001 (see MeetingOccurrenceID). The ordinal tells apart masters that share a UID; the
// original start is written only when the occurrence was moved away from it.
QString occurrenceID(const ICSOccurrence& occurrence, QStringView calendarID);

} // namespace vantory::ICSMeetingMapper
