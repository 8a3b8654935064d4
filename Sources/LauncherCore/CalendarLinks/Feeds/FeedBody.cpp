/*
 * Turns the bytes of a feed into events, occurrences and digests in two stages. timedParseBody
 * indexes the body, builds the time zones and reads the events one by one; prepare takes that
 * result over, expands it, puts current events first, limits the attendees and scans for join
 * links. Each stage has its own deadline, which also watches the cancellation token. An occurrence
 * names its event by position in the event list, so a step that moves or drops events must also
 * correct the references. In the finished result the digest at a position belongs to the event at
 * the same position.
 */
#include "LauncherCore/CalendarLinks/Feeds/FeedBody.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSWarningPass.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"
#include "LauncherCore/CalendarLinks/Mapping/ICSMeetingMapper.h"
#include "LauncherCore/CalendarLinks/Reading/ICSLineCache.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "LauncherCore/CalendarLinks/Values/ICSEmailAddress.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneTable.h"
#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "SharedCore/FileLogger.h"

#include <algorithm>

namespace vantory::FeedBody {

using namespace Qt::StringLiterals;

namespace {

// The reader knows no meeting platforms: a conference property is a join link when the launcher could open it.
bool isOpenableJoinLink(const Url& url)
{
    return MeetingURLExtractor::isOpenableJoinURL(url);
}

// The logger is created at the first call; the language makes that initialization happen once even
// when several threads arrive together.
const FileLogger& fileLog()
{
    static const FileLogger logger(LogCategory::calendarLinks);
    return logger;
}

ParseOutcome parseFailure(ICSParseError error, const ICSExpansionDeadline& deadline,
                          const CancellationToken& cancellation)
{
    // The deadline also watches for cancellation, so the token is asked separately to keep a
    // cancelled parse from counting as a time-out. A reader limit hit while time remains is too
    // complex as well, but not timed out.
    if (error == ICSParseError::tooComplex)
        return {CalendarLinkFetchError(CalendarLinkFetchError::Kind::tooComplex),
                deadline.isExpired() && !cancellation.isCancelled()};
    return {CalendarLinkFetchError(CalendarLinkFetchError::Kind::notICalendar), false};
}

// Current and upcoming events first: each event at its first reference that ends after `now`,
// then the others at their first reference. Events without references are dropped, and the
// references are renumbered to the new positions.
void reorder(QList<ICSEvent>& events, QList<ICSOccurrenceRef>& references, Instant now)
{
    // Maps old positions to new ones; -1 marks an event that is not placed yet.
    QList<qint32> position(events.size(), -1);
    QList<ICSEvent> ordered;
    ordered.reserve(events.size());
    // One pass places each event at its first reference on the asked side of `now`; a reference
    // that ends exactly at `now` counts as past. The position test also keeps an event that was
    // already moved from being taken again.
    const auto take = [&](bool upcoming) {
        for (const ICSOccurrenceRef& reference : references) {
            if ((reference.end > now) != upcoming || position[reference.event] >= 0)
                continue;
            position[reference.event] = qint32(ordered.size());
            ordered.append(std::move(events[reference.event]));
        }
    };
    // With references to event 0 (past), 2 (upcoming) and 0 (upcoming), the first pass places 2
    // and then 0, and the second finds nothing left. An event 1 without references is not carried
    // over.
    take(true);
    take(false);
    // Every reference falls on one side of `now`, so after both passes its event has a place and
    // -1 cannot turn up here.
    for (ICSOccurrenceRef& reference : references)
        reference.event = position[reference.event];
    events = std::move(ordered);
}

// What the digest holds need not stay in the stored event.
void slim(ICSEvent& event)
{
    event.attendees.clear();
    event.organizer.reset();
    event.location.reset();
    event.description.reset();
    event.url.reset();
    event.conferenceURL.reset();
}

} // namespace

ParseOutcome timedParseBody(const QByteArray& body, ICSClock::Duration timeLimit, const QTimeZone& localZone,
                            Instant now, const std::optional<QString>& owner, const ICSClock& clock,
                            const CancellationToken& cancellation)
{
    const ICSWarningPass warnings;
    ICSExpansionDeadline deadline(timeLimit, clock, [cancellation] { return cancellation.isCancelled(); });

    // The events are indexed, then read one by one from the body: neither a copy of the text
    // nor a tree of all its values is ever made.
    ICSParseResult<ICSFeedIndex> index = ICSParser::index(body, &deadline);
    if (!index)
        return parseFailure(*index.error(), deadline, cancellation);
    const ICSFeedIndex& feed = index.value();

    ICSTimeZoneTable zones(feed, localZone, now, &deadline);
    // Building the zone table returns no error of its own, so running out of time there has to be
    // looked for before its zones are used.
    if (deadline.isExpired())
        return parseFailure(ICSParseError::tooComplex, deadline, cancellation);
    const std::optional<QString> ownerKey = ICSEvent::ownerAddress(feed.root, owner);

    ParsedBody parsed;
    parsed.calendarName = feed.root.calendarName();
    parsed.calendarColorHex = feed.root.calendarColorHex();
    parsed.events.reserve(qsizetype(feed.events.size()));
    ICSLineCache cache;
    for (const ICSFeedIndex::Event& indexed : feed.events) {
        // An event costs its property count plus one, so 12 properties cost 13 and even an event
        // without any is charged. A refused charge ends the parse as too complex, and parseFailure
        // decides whether it was a time-out.
        if (deadline.isExpired() || !deadline.charge(qint64(indexed.propertyCount) + 1))
            return parseFailure(ICSParseError::tooComplex, deadline, cancellation);
        ICSEvent::appendFrom(parsed.events, ICSEventLines(feed, indexed, cache), zones, ownerKey, isOpenableJoinLink);
    }
    ICSEvent::numberSharedMasters(parsed.events);
    return {CalendarLinkResult<ParsedBody>(std::move(parsed)), false};
}

CalendarLinkResult<Prepared> prepare(ParsedBody parsed, ICSClock::Duration expansionLimit, const DateInterval& horizon,
                                     const QTimeZone& zone, Instant now, const std::optional<QString>& owner,
                                     qsizetype peopleBudget, ICSClock::Duration minimumScanTime, const ICSClock& clock,
                                     const ScanGate& scanGate, const CancellationToken& cancellation)
{
    const ICSWarningPass warnings;
    ICSExpansionDeadline deadline(expansionLimit, clock, [cancellation] { return cancellation.isCancelled(); });
    ICSIndexedExpansion expansion =
        ICSOccurrenceExpander::expandIndexed(parsed.events, horizon, zone, deadline, maxOccurrences);

    Prepared prepared;
    prepared.calendarName = std::move(parsed.calendarName);
    prepared.calendarColorHex = std::move(parsed.calendarColorHex);
    prepared.events = std::move(parsed.events);
    // The references hold positions, not pointers, so they stay valid although the events were
    // moved into another list.
    prepared.occurrences = std::move(expansion.occurrences);
    prepared.isComplete = expansion.isComplete;
    // This has to come before the scan: the scan may stop early, and what it has not reached is
    // dropped, so the events that matter most must stand first.
    reorder(prepared.events, prepared.occurrences, now);

    // The name was moved out of the parsed body above, so it is read from the prepared result.
    const std::optional<QString> ownerKey = ICSEmailAddress::ownerAddress(owner, prepared.calendarName);

    // Measured from the end of the expansion. If that used up its whole limit, a minimum of 250 ms
    // still leaves the scan 250 ms; if two seconds of the limit remain, the scan may use those.
    const ICSClock::Duration scanEnd = clock.now() + minimumScanTime;
    const ScanGate defaultGate = [&] {
        const ICSClock::Duration reading = clock.now();
        if (reading < deadline.end() && !cancellation.isCancelled())
            return true;
        // After a cancellation this can still be true until the minimum is over; the loop's own
        // cancellation tests are what end the work then.
        return reading < scanEnd;
    };
    const ScanGate& shouldContinue = scanGate ? scanGate : defaultGate;

    qsizetype budget = peopleBudget;
    bool trimmed = false;
    prepared.digests.reserve(prepared.events.size());
    for (ICSEvent& event : prepared.events) {
        if (cancellation.isCancelled())
            return CalendarLinkFetchError::Kind::tooComplex;
        if (!shouldContinue())
            break;
        // With 3 entries left, an event with 5 attendees keeps its first 3 and any later entry of
        // the owner. An event that just fits is not trimmed, nor is one without attendees when
        // nothing is left.
        if (budget < event.attendees.size()) {
            event.attendees = attendees(event.attendees, budget, ownerKey);
            trimmed = true;
            prepared.peopleCapped = true;
        } else if (event.attendeeCount > attendeeCountMark) {
            prepared.peopleCapped = true;
        }
        // The owner's entry may go beyond the budget, as when 4 are kept with 3 left, so the rest
        // is held at zero.
        budget = std::max<qsizetype>(0, budget - event.attendees.size());

        // The scan gets the same gate and can stop inside an event. Such an event gets no digest
        // and is dropped below with those never reached, unless the work was cancelled, which
        // fails the whole call.
        const MeetingURLExtractor::ScanResult scan = ICSMeetingMapper::scanJoinURL(event, shouldContinue);
        if (!scan.isComplete) {
            if (cancellation.isCancelled())
                return CalendarLinkFetchError::Kind::tooComplex;
            break;
        }
        // The digest must be made before slim clears the fields it is built from.
        prepared.digests.append(std::make_shared<const ICSEventDigest>(event, scan.url));
        slim(event);
    }

    // Digests are appended in event order, so their count is the position of the first unfinished
    // event. With 5 events and 3 digests, events 3 and 4 go along with every reference to them;
    // the remaining references need no new numbers because only the tail is cut.
    const qsizetype scanned = prepared.digests.size();
    if (scanned < prepared.events.size()) {
        prepared.events.resize(scanned);
        prepared.occurrences.removeIf(
            [scanned](const ICSOccurrenceRef& reference) { return reference.event >= scanned; });
        prepared.isComplete = false;
    }

    // The trimmed test stands first so that a feed within its budget does not use up the one log
    // line.
    if (trimmed && ICSLogOnce::first(u"bodyPeople", u""))
        fileLog().info([&] { return peopleCapMessage(peopleBudget); });

    // Taken after the cut, so dropped occurrences do not count. The length is in seconds and never
    // falls below the field's initial value.
    for (const ICSOccurrenceRef& reference : prepared.occurrences)
        prepared.longest = std::max(prepared.longest, reference.start.secondsTo(reference.end));
    return prepared;
}

QList<ICSAttendee> attendees(const QList<ICSAttendee>& attendees, qsizetype keeping,
                             const std::optional<QString>& ownerKey)
{
    // A negative number keeps none, and one above the list's size keeps them all.
    const qsizetype kept = std::clamp<qsizetype>(keeping, 0, attendees.size());
    QList<ICSAttendee> result = attendees.first(kept);
    if (!ownerKey)
        return result;
    // Starting behind the kept part avoids a second copy of an owner who is already in it. Every
    // later match is added, so an owner listed twice there appears twice.
    for (qsizetype i = kept; i < attendees.size(); ++i) {
        if (ICSEmailAddress::normalized(attendees[i].email) == ownerKey)
            result.append(attendees[i]);
    }
    return result;
}

QString peopleCapMessage(qsizetype peopleBudget)
{
    return u"More than %1 attendees across one calendar's shown events; later events keep only the owner"_s.arg(
        peopleBudget);
}

} // namespace vantory::FeedBody
