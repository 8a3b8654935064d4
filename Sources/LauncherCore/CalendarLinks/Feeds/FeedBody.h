#pragma once

#include "LauncherCore/CalendarLinks/Diagnostics/ICSClock.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkResult.h"
#include "LauncherCore/CalendarLinks/Feeds/ParsedBody.h"
#include "LauncherCore/CalendarLinks/Feeds/Prepared.h"
#include "LauncherCore/CalendarLinks/Values/ICSAttendee.h"
#include "SharedCore/CancellationToken.h"
#include "SharedCore/DateInterval.h"
#include "SharedCore/Instant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <optional>

namespace vantory::FeedBody {

using FeedWork::ParsedBody;
using FeedWork::Prepared;

// Attendee entries kept across one feed's events.
inline constexpr qsizetype maxPeoplePerBody = 50000;
// Join-link scanning goes on at least this long, even after the expansion's deadline, so the
// current and upcoming events (scanned first) get their links.
inline constexpr std::chrono::milliseconds minimumScanTime{250};
// An event counted with more attendees than this makes the result depend on the owner.
inline constexpr qsizetype attendeeCountMark = 500;
// Most occurrences one expansion produces.
inline constexpr qsizetype maxOccurrences = 20000;

struct ParseOutcome {
    CalendarLinkResult<ParsedBody> result;
    // The parse ran out of its time (and was not cancelled).
    bool timedOut = false;
};

// A feed body read into events under a time limit. Text that is not iCalendar gives
// `notICalendar`; a reader limit or the deadline gives `tooComplex`, marked timed out only when
// the deadline expired without the work being cancelled. `owner` is the link's owner address.
// Its warnings are one pass (ICSWarningPass). Touches no store state; runs on any thread.
ParseOutcome timedParseBody(const QByteArray& body, ICSClock::Duration timeLimit, const QTimeZone& localZone,
                            Instant now, const std::optional<QString>& owner, const ICSClock& clock,
                            const CancellationToken& cancellation = {});

// Whether join-link scanning may go on.
using ScanGate = std::function<bool()>;

// The parsed events expanded over `horizon` (at most 20,000 occurrences), with current and
// upcoming events first, at most `peopleBudget` attendee entries across the events (later ones
// keep only the owner's own entries), a digest per event and each event slimmed once its digest
// exists. Events the scan never reached are dropped with their occurrences, and the result is
// then incomplete. Without a `scanGate` scanning continues while the expansion deadline runs
// and the work is not cancelled, and for at least `minimumScanTime` after that. A cancellation
// gives `tooComplex`. Its warnings are one pass (ICSWarningPass).
CalendarLinkResult<Prepared> prepare(ParsedBody parsed, ICSClock::Duration expansionLimit, const DateInterval& horizon,
                                     const QTimeZone& zone, Instant now, const std::optional<QString>& owner,
                                     qsizetype peopleBudget, ICSClock::Duration minimumScanTime, const ICSClock& clock,
                                     const ScanGate& scanGate, const CancellationToken& cancellation = {});

// The first `keeping` attendees, then every later one whose address is the owner's.
QList<ICSAttendee> attendees(const QList<ICSAttendee>& attendees, qsizetype keeping,
                             const std::optional<QString>& ownerKey);

// The people-cap line, written once per process.
QString peopleCapMessage(qsizetype peopleBudget);

} // namespace vantory::FeedBody
