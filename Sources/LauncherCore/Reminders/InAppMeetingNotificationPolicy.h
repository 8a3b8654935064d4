#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The rules of the floating reminder cards: when a card is due, the key under which its showing is
// de-duplicated, how long it stays, which snooze lengths it offers and where a snooze ends. Every
// function takes the current time; none reads the clock. Intervals are seconds.
namespace vantory::InAppMeetingNotificationPolicy {

// How long after its fire time a card may still be presented.
inline constexpr double defaultFireTolerance = 60;
// The shortest time a presented card stays before it dismisses itself.
inline constexpr double minimumCardDisplay = 60;
// From this long before the start a meeting is starting now, and cards stop offering a snooze.
inline constexpr double startingNowSeconds = 30;
// From this long after the start a meeting has started.
inline constexpr double startedSeconds = 60;
// The fixed snooze lengths offered beside the user's preferred one, in minutes.
const QList<qint64>& quickSnoozeMinutes();

// The meeting may get reminder cards at all: not all-day, and enough attendees when a minimum
// (above 0) is set.
bool isEligible(const Meeting& meeting, qint64 minAttendees);

// A first-reminder card is due: the meeting is eligible and fire time <= now < fire time +
// tolerance, the fire time being `leadTimeMinutes` before the start.
bool shouldPresent(const Meeting& meeting, Instant now, qint64 leadTimeMinutes, qint64 minAttendees,
                   double tolerance = defaultFireTolerance);

// "in-app-meeting-<id>-<whole seconds of the fire time>".
QString dedupeKey(const Meeting& meeting, qint64 leadTimeMinutes);
// The key of a card that returns from a snooze: "in-app-meeting-snooze-<id>-<whole seconds of until>".
QString snoozeDedupeKey(const QString& meetingID, Instant until);

// `from` plus the snooze length; a negative length counts as 0.
Instant snoozeDate(Instant from, qint64 snoozeMinutes);
// As above, but a snooze never runs past the start of a meeting that has not started yet.
Instant snoozeDate(Instant from, qint64 snoozeMinutes, Instant startDate);

// How long a card presented now stays: until `autoDismissAfterStartMinutes` after the start, but at
// least minimumCardDisplay. Nothing when that end has already come.
std::optional<double> cardDisplayDuration(Instant startDate, Instant now, qint64 autoDismissAfterStartMinutes);

// `at` lies startedSeconds or more after the start.
bool hasStarted(Instant startDate, Instant at);
// "Meeting" once the meeting has started at `at`, else "Upcoming meeting".
QString redactedTitle(Instant startDate, Instant at);

// The snooze lengths a card offers now, ascending: the preferred length and the quick ones, each
// no longer than the minutes left before the start (rounded up). Empty from startingNowSeconds
// before the start on.
QList<qint64> snoozeChoices(Instant startDate, Instant now, qint64 preferredMinutes);
// The preferred length when it is offered, else the shortest choice; nothing without choices.
std::optional<qint64> defaultSnoozeMinutes(const QList<qint64>& choices, qint64 preferredMinutes);
// The length used for a snooze request: the default without a request, else the longest choice
// not above the request. Nothing when no choice fits.
std::optional<qint64> snoozeMinutes(std::optional<qint64> requested, Instant startDate, Instant now,
                                    qint64 preferredMinutes);

} // namespace vantory::InAppMeetingNotificationPolicy
