#pragma once

#include "LauncherCore/Meetings/MeetingParticipant.h"

#include <QString>

#include <optional>

// The rules both calendar sources (the system calendar store and calendar links) read alike, so a
// meeting looks the same whichever of them holds it.
namespace vantory::CalendarEventRules {

// A ROLE value, upper-cased but not trimmed, to a participant role: CHAIR is the organizer,
// REQ-PARTICIPANT an attendee, OPT-PARTICIPANT optional; anything else, or nothing, `unknown`
// (never `speaker`).
MeetingParticipant::Role role(const std::optional<QString>& roleParameter);

// A PARTSTAT value, upper-cased but not trimmed, to a participant status; nothing or an unknown
// value gives `unknown`.
MeetingParticipant::Status status(const std::optional<QString>& partstat);

// The UID as it stands in a meeting identifier: "%" as "%25", then "#" as "%23" and "@" as "%40",
// and a final "-" as "%2D", so that "#" and "@" mark only the ordinal and the original start and
// the identifier's last "-" is the one before the start. Other UIDs are kept as they are.
QString idSafeUID(const QString& uid);

} // namespace vantory::CalendarEventRules
