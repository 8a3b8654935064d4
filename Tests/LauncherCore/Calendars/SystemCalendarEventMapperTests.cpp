/*
 * Checks how a store event becomes a Meeting: which events are kept, how addresses, roles and
 * replies are read, how the identifier is built and how several calendars are merged. event()
 * makes a valid timed event with a link, which the default filter keeps, and a test then changes
 * the fields it is about. Mapper::meeting() returns nothing for an event that is filtered out.
 * Mapper::meetings() takes the contents of several calendars and returns one list ordered by
 * start.
 */
#include "LauncherCore/Calendars/SystemCalendarEventMapper.h"
#include "LauncherCore/Calendars/SystemCalendarEventID.h"
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"

#include "SharedCore/Iso8601.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vantory;
namespace Mapper = vantory::SystemCalendarEventMapper;
using Role = MeetingParticipant::Role;
using Status = MeetingParticipant::Status;

namespace {

Instant at(const char* iso)
{
    return *Iso8601::parse(QString::fromLatin1(iso));
}

// The helper and most checks share this calendar; its id is the prefix of the identifiers that
// event() makes.
const CalendarDescriptor work{"work-cal", "Work", "Google", "#3584E4"};

// The result lasts 30 minutes and has no status, attendees or notes until a test sets them.
SystemCalendarEvent event(const char* uid, const char* start)
{
    SystemCalendarEvent e;
    e.uid = QString::fromLatin1(uid);
    // Built from the UID just set. A test that changes the UID later would have to rebuild this
    // too, because the identifier does not follow it.
    e.eventIdentifier = SystemCalendarEventID::make(work.id, *e.uid);
    e.title = QStringLiteral("Sync");
    e.start = at(start);
    e.end = e.start.addSecs(1800);
    // The default filter drops events without a link, so this address keeps the event alive in
    // tests that are about something else.
    e.url = QStringLiteral("https://example.com/join");
    return e;
}

} // namespace

TEST(SystemCalendarEventMapperTests, FilterDropsCancelledAndWhatTheFlagsExclude)
{
    // With all three flags set only a cancelled event is still dropped. The defaults leave out
    // all-day events and events without a link, and the second flag admits tentative ones.
    const Mapper::Filter everything{true, true, true};
    const Mapper::Filter defaults{};
    // Either text can make a meeting a maybe: a confirmed event whose busy status is tentative
    // counts as one. Case is ignored in both, and padding around the busy status is trimmed. A
    // cancelled status wins over every flag.
    const struct {
        const char* name;
        std::optional<QString> status;
        std::optional<QString> busyStatus;
        bool allDay;
        bool hasLink;
        Mapper::Filter filter;
        bool kept;
        bool maybe;
    } cases[] = {
        {"confirmed", "CONFIRMED", std::nullopt, false, true, defaults, true, false},
        {"no status", std::nullopt, std::nullopt, false, true, defaults, true, false},
        {"cancelled, every flag set", "CANCELLED", std::nullopt, false, true, everything, false, false},
        {"cancelled in lower case", "cancelled", std::nullopt, false, true, everything, false, false},
        {"tentative", "TENTATIVE", std::nullopt, false, true, everything, true, true},
        {"tentative without maybes", "TENTATIVE", std::nullopt, false, true, {true, false, true}, false, false},
        {"confirmed but busy tentative", "CONFIRMED", "TENTATIVE", false, true, everything, true, true},
        {"busy tentative without maybes", "CONFIRMED", "TENTATIVE", false, true, {true, false, true}, false, false},
        {"busy tentative in lower case, padded", std::nullopt, " tentative ", false, true, everything, true, true},
        {"busy", std::nullopt, "BUSY", false, true, everything, true, false},
        {"all-day", std::nullopt, std::nullopt, true, true, defaults, false, false},
        {"all-day included", std::nullopt, std::nullopt, true, true, everything, true, false},
        {"no link", std::nullopt, std::nullopt, false, false, defaults, false, false},
        {"no link included", std::nullopt, std::nullopt, false, false, everything, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SystemCalendarEvent e = event("u1", "2025-03-04T09:00:00Z");
        e.status = c.status;
        e.busyStatus = c.busyStatus;
        e.isAllDay = c.allDay;
        // The helper always sets a link, so a row without one has to remove it.
        if (!c.hasLink)
            e.url.reset();
        const auto meeting = Mapper::meeting(e, work, std::nullopt, c.filter);
        // A wrong outcome ends the test here, and rows that expect nothing skip the checks on the
        // meeting itself.
        ASSERT_EQ(meeting.has_value(), c.kept);
        if (meeting) {
            EXPECT_EQ(meeting->isMaybe(), c.maybe);
            EXPECT_EQ(meeting->url().has_value(), c.hasLink);
        }
    }
}

TEST(SystemCalendarEventMapperTests, EmailComesFromTheCalendarAddress)
{
    const struct {
        std::optional<QString> address;
        std::optional<QString> email;
    } cases[] = {
        {"mailto:ana@example.com", "ana@example.com"},
        {"MAILTO:Ana@Example.com", "Ana@Example.com"},
        {"  mailto:ana@example.com\n", "ana@example.com"},
        {"mailto:ana@example.com?subject=Sync&cc=bo@example.com", "ana@example.com"},
        {"mailto:??ana@example.com", "ana@example.com"},
        {"mailto:ana%40example.com", "ana@example.com"},
        {"mailto:J%C3%BCrgen@example.com", "Jürgen@example.com"},
        {"mailto:ana%zz@example.com", std::nullopt},
        {"mailto:%FF@example.com", std::nullopt},
        {"mailto:", std::nullopt},
        {"mailto:%20%20", std::nullopt},
        // Any other scheme keeps the whole decoded text, as long as it names someone at a host.
        {"sip:ana@example.com", "sip:ana@example.com"},
        {"urn:uuid:8a4b5c1e-0000-4000-8000-000000000000", std::nullopt},
        {"ana@example.com", "ana@example.com"},
        {"ana%40example.com", "ana@example.com"},
        {"100%@example.com", "100%@example.com"},
        {"Room 4", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.value_or("(none)").toStdString());
        EXPECT_EQ(Mapper::emailAddress(c.address), c.email);
    }
}

TEST(SystemCalendarEventMapperTests, ParticipantsTakeRoleStatusAndTheUserFromTheCalendar)
{
    // The case differs from the attendee's address below on purpose: the two must match regardless
    // of case for Me to be the current user.
    const std::optional<QString> own = QStringLiteral("Me@Example.com");
    // CHAIR maps to organizer, REQ-PARTICIPANT to attendee and OPT-PARTICIPANT to optional, in any
    // case; other roles are unknown. A blank name becomes no name. A status is not trimmed, so "
    // ACCEPTED" is unknown.
    const struct {
        SystemCalendarAttendee attendee;
        MeetingParticipant expected;
    } cases[] = {
        {{"Ana", "mailto:ana@example.com", "CHAIR", "ACCEPTED"},
         {"Ana", "ana@example.com", Role::organizer, Status::accepted, false}},
        {{"Bo", "mailto:bo@example.com", "REQ-PARTICIPANT", "TENTATIVE"},
         {"Bo", "bo@example.com", Role::attendee, Status::tentative, false}},
        {{std::nullopt, "mailto:cy@example.com", "opt-participant", "declined"},
         {std::nullopt, "cy@example.com", Role::optional, Status::declined, false}},
        {{"Me", "mailto:me@EXAMPLE.com", "NON-PARTICIPANT", "NEEDS-ACTION"},
         {"Me", "me@EXAMPLE.com", Role::unknown, Status::pending, true}},
        {{" ", "mailto:dee@example.com", std::nullopt, "DELEGATED"},
         {std::nullopt, "dee@example.com", Role::unknown, Status::delegated, false}},
        {{"Eve", "mailto:eve@example.com", "X-SPEAKER", "COMPLETED"},
         {"Eve", "eve@example.com", Role::unknown, Status::unknown, false}},
        {{"Fay", "mailto:fay@example.com", "CHAIR", "IN-PROCESS"},
         {"Fay", "fay@example.com", Role::organizer, Status::unknown, false}},
        {{"Room", std::nullopt, "REQ-PARTICIPANT", std::nullopt},
         {"Room", std::nullopt, Role::attendee, Status::unknown, false}},
        {{"Gil", "mailto:gil@example.com", "REQ-PARTICIPANT", " ACCEPTED"},
         {"Gil", "gil@example.com", Role::attendee, Status::unknown, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attendee.address.value_or("(none)").toStdString());
        EXPECT_EQ(Mapper::participant(c.attendee, own), c.expected);
    }
    // Without an address of its own the calendar marks nobody.
    EXPECT_FALSE(Mapper::participant({"Me", "mailto:me@example.com", {}, {}}, std::nullopt).isCurrentUser());
    // An empty own address and a missing attendee address must not count as equal, or everyone
    // without an address would become the user.
    EXPECT_FALSE(Mapper::participant({"Me", std::nullopt, {}, {}}, QString()).isCurrentUser());
}

TEST(SystemCalendarEventMapperTests, MapsEveryFieldOfAnEvent)
{
    // The UID ends in a dash to show that the meeting identifier carries the escaped form while
    // externalUID() keeps the raw one.
    SystemCalendarEvent e = event("040000008200E00074C5B7101A82E008-", "2025-03-04T09:00:00Z");
    e.title = QString();
    // With no direct link, the address has to be found in the notes.
    e.url.reset();
    e.location = QStringLiteral("  Room 4 \n");
    // The link ends at the space before the line break, and its own %3a must come through
    // undecoded.
    e.notes = QStringLiteral("Join: https://teams.microsoft.com/l/meetup-join/19%3ameeting_abc/0 \nThanks");
    // Listed here as a plain participant, yet the meeting must report Ana as organizer. She is
    // also among the attendees and must be counted once.
    e.organizer = SystemCalendarAttendee{"Ana", "mailto:ana@example.com", "REQ-PARTICIPANT", "ACCEPTED"};
    e.attendees = {
        {"Ana", "mailto:ana@example.com", "CHAIR", "ACCEPTED"},
        {"Me", "mailto:me@example.com", "REQ-PARTICIPANT", "TENTATIVE"},
    };
    // Differs from the start by a day, as for a moved occurrence, so the check below can tell the
    // two dates apart.
    e.occurrenceDate = at("2025-03-03T09:00:00Z");

    const auto meeting = Mapper::meeting(e, work, QStringLiteral("me@example.com"), {});
    ASSERT_TRUE(meeting);
    // The number is the start in seconds since 2001-01-01 UTC: 1741078800 in Unix time less
    // 978307200 gives 762771600.
    EXPECT_EQ(meeting->id(), "work-cal/040000008200E00074C5B7101A82E008%2D-762771600");
    // The identifier must split back into the event's part and its start, although the event's
    // part ends in an escaped dash.
    EXPECT_EQ(MeetingOccurrenceID::eventIdentifier(meeting->id()), e.eventIdentifier);
    EXPECT_EQ(MeetingOccurrenceID::startDate(meeting->id()), e.start);
    // A missing title is replaced by this placeholder; titleKey() below still holds no value, so
    // the placeholder is not used as a key.
    EXPECT_EQ(meeting->title(), "Untitled");
    EXPECT_EQ(meeting->startDate(), e.start);
    EXPECT_EQ(meeting->endDate(), e.end);
    EXPECT_EQ(meeting->url()->text(), "https://teams.microsoft.com/l/meetup-join/19%3ameeting_abc/0");
    EXPECT_EQ(meeting->platform(), MeetingPlatform::teams);
    EXPECT_EQ(meeting->calendarIdentifier(), "work-cal");
    EXPECT_EQ(meeting->calendarName(), "Work");
    EXPECT_EQ(meeting->calendarColorHex(), "#3584E4");
    EXPECT_FALSE(meeting->isAllDay());
    // The user's own reply is tentative, but that does not make the meeting a maybe; only the
    // event's own status texts do.
    EXPECT_FALSE(meeting->isMaybe());
    EXPECT_EQ(meeting->location(), "Room 4");
    EXPECT_EQ(meeting->attendeeCount(), 2);
    EXPECT_EQ(meeting->organizer(),
              MeetingParticipant("Ana", "ana@example.com", Role::organizer, Status::accepted, false));
    ASSERT_EQ(meeting->participants().size(), 2);
    EXPECT_EQ(meeting->participants()[0].role(), Role::organizer);
    // Taken from the attendee whose address equals the one passed in, here Me with a tentative
    // reply.
    EXPECT_EQ(meeting->currentUserStatus(), Status::tentative);
    EXPECT_EQ(meeting->externalUID(), e.uid);
    EXPECT_EQ(meeting->originalOccurrenceDate(), e.occurrenceDate);
    EXPECT_TRUE(meeting->mergedCopyIDs().isEmpty());
    EXPECT_FALSE(meeting->titleKey().value);

    // A direct link that is not URL syntax is no link; the texts are searched instead.
    e.url = QStringLiteral("not a link");
    EXPECT_EQ(Mapper::meeting(e, work, std::nullopt, {})->platform(), MeetingPlatform::teams);
    // Now neither the address nor the texts hold a link, and the default filter drops the event.
    e.notes.reset();
    EXPECT_FALSE(Mapper::meeting(e, work, std::nullopt, {}));
}

TEST(SystemCalendarEventMapperTests, OccurrenceIdentifierCountsWholeSecondsSince2001)
{
    // Fractions are cut towards zero: 1500 ms gives 1, and -500 ms gives 0 where rounding down
    // would give -1. In "/u1--3600" the first dash separates and the second is the minus sign,
    // which is readable only because an escaped UID never ends in a dash.
    const struct {
        qint64 msecsSinceReference;
        const char* suffix;
    } cases[] = {{100'000, "/u1-100"}, {-500, "/u1-0"}, {-3'600'000, "/u1--3600"}, {1'500, "/u1-1"}};
    for (const auto& c : cases) {
        SystemCalendarEvent e = event("u1", "2025-03-04T09:00:00Z");
        // Only the start moves and the end stays in 2025, which the identifier does not reflect.
        e.start = Instant::fromMSecsSinceEpoch(Instant::referenceDateMSecs + c.msecsSinceReference);
        const auto meeting = Mapper::meeting(e, work, std::nullopt, {});
        EXPECT_TRUE(meeting->id().endsWith(QString::fromLatin1(c.suffix))) << meeting->id().toStdString();
    }
}

TEST(SystemCalendarEventMapperTests, MeetingsOfSeveralCalendarsAreOrderedByStart)
{
    const CalendarDescriptor home{"home-cal", "Home", "On This Computer", "#8E8E93"};
    SystemCalendarEvent late = event("late", "2025-03-04T11:00:00Z");
    SystemCalendarEvent early = event("early", "2025-03-04T08:00:00Z");
    // Two events in different calendars share a start, to pin the order of a tie.
    SystemCalendarEvent sameA = event("same-a", "2025-03-04T09:00:00Z");
    SystemCalendarEvent sameB = event("same-b", "2025-03-04T09:00:00Z");
    SystemCalendarEvent cancelled = event("gone", "2025-03-04T07:00:00Z");
    cancelled.status = QStringLiteral("CANCELLED");
    // The first list is out of order and holds a cancelled event. The last belongs to a calendar
    // that is not among the descriptors passed below, so its event must disappear.
    const QList<SystemCalendarContents> contents{
        {work.id, std::nullopt, {late, sameA, cancelled}},
        {home.id, std::nullopt, {early, sameB}},
        {"removed-cal", std::nullopt, {event("orphan", "2025-03-04T06:00:00Z")}},
    };
    const QList<Meeting> meetings = Mapper::meetings(contents, {work, home}, {});
    QStringList uids;
    // The calendar comes from the contents an event was found in, not from its identifier: event()
    // prefixes all of them with work-cal, yet "early" must report home-cal.
    for (const Meeting& m : meetings)
        uids.append(m.externalUID().value_or(QString()) + u'@' + m.calendarIdentifier());
    // Start times give 08:00, 09:00, 09:00, 11:00; the two at 09:00 appear in the order the
    // contents list them.
    EXPECT_EQ(uids, (QStringList{"early@home-cal", "same-a@work-cal", "same-b@home-cal", "late@work-cal"}));
}
