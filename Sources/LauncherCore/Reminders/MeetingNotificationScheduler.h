#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Reminders/MeetingNotificationRequest.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// Builds the system notification requests for meetings.
namespace vantory::MeetingNotificationScheduler {

// Every meeting notification identifier begins with this.
inline constexpr const char16_t* requestIDPrefix = u"meeting-";

// The request for `meeting` firing at start − lead time + `fireDateOffset` (seconds). With
// `redactTitle` the title is "Meeting" when the fire date lies a minute or more after the start,
// else "Upcoming meeting". The body says how the start relates to the fire date: "Starts in N
// minutes", "Starts in 1 minute", "Starts now" (from 30 s before to under 60 s after) or "Started".
MeetingNotificationRequest request(const Meeting& meeting, qint64 leadTimeMinutes, bool redactTitle,
                                   double fireDateOffset);

// The meeting identifier a request identifier carries, read back from behind: the lead time and
// the fire date follow it, and the meeting identifier may itself hold "-" and numbers. Nothing for
// an identifier not made by `request`.
std::optional<QString> meetingID(QStringView requestID);

// The body of a notification shown at `at` for a meeting starting at `startDate`.
QString body(Instant at, Instant startDate);

} // namespace vantory::MeetingNotificationScheduler
