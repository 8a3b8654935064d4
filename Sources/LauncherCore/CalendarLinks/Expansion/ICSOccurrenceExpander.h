#pragma once

#include "LauncherCore/CalendarLinks/Diagnostics/ICSClock.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSExpansion.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSIndexedExpansion.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrence.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceRef.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "LauncherCore/CalendarLinks/Values/ICSRecurrenceRule.h"
#include "SharedCore/DateInterval.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <optional>

namespace vantory {

class ICSExpansionContext;
class ICSExpansionDeadline;

namespace ICSOccurrenceExpander {

// The expansion budget the convenience entry points give themselves, and the cap on the
// references of one expansion (the feed store passes both of its own).
inline constexpr std::chrono::seconds defaultTimeLimit{2};
inline constexpr qsizetype maxOccurrences = 20000;

// The occurrences of a feed's events that touch the window, as references into `events`, sorted
// by start, then by UID in code-point order (one UID's occurrences by event position). The events
// are expanded one UID at a time in order of first appearance: the primary master with all the
// UID's overrides, the other masters of the UID on their own, and overrides without a master each
// at its own times. The expansion stops at the cap; once the deadline expires, the remaining
// series show only DTSTART, RDATEs and overrides. Either makes the result incomplete, as does a
// series that stopped at its period cap, and each of the first two writes one info line.
ICSIndexedExpansion expandIndexed(const QList<ICSEvent>& events, const DateInterval& window,
                                  const QTimeZone& defaultZone, ICSExpansionDeadline& deadline,
                                  qsizetype maxOccurrences);

// expandIndexed with a deadline of `timeLimit` on the suspending clock, its references turned
// into occurrences that carry their event.
ICSExpansion expand(const QList<ICSEvent>& events, const DateInterval& window, const QTimeZone& defaultZone,
                    ICSClock::Duration timeLimit, qsizetype maxOccurrences);

// expand with the default time limit and cap, without the completeness.
QList<ICSOccurrence> occurrences(const QList<ICSEvent>& events, const DateInterval& window,
                                 const QTimeZone& defaultZone);

// Whether an occurrence touches the window: one with a length must start before the window's end
// and end after its start; one without (or with a negative one) must start inside [start, end).
bool overlaps(Instant start, Instant end, const DateInterval& window);

// Appends to `output`, through the context's cap, the occurrences of one master event (an event
// without RECURRENCE-ID, at position `master` of `events`) that touch the window: its DTSTART, its
// rule's starts and its RDATEs less its EXDATEs, with each override of `overrideIndices` (events
// of the same UID with a RECURRENCE-ID) replacing, removing or, with RANGE=THISANDFUTURE,
// re-timing from its instance on. Floating times and whole days are placed in `defaultZone`.
// Overrides whose RECURRENCE-ID names no instance are dropped and logged once per UID.
void expandSeries(qsizetype master, const QList<qsizetype>& overrideIndices, const QList<ICSEvent>& events,
                  const DateInterval& window, const QTimeZone& defaultZone, ICSExpansionContext& context,
                  QList<ICSOccurrenceRef>& output);

// The parts of a rule that keep it from being expanded, as the "unsupported" warning lists them:
// "FREQ" for text that is no rule, else the recorded part names and "+N more" for the rest,
// joined by commas.
QString unsupportedParts(const std::optional<ICSRecurrenceRule>& rule);

// The warning written when a series stops at the rule series' period cap.
QString cappedMessage(QStringView uid);

// The instants of an ascending list that lie in [from, before), in order.
QList<Instant> slice(const QList<Instant>& sorted, Instant from, Instant before);

} // namespace ICSOccurrenceExpander

} // namespace vantory
