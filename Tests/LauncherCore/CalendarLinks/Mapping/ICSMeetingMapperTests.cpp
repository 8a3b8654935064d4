/*
 * Checks how calendar occurrences become meetings: the identifier built for each, the search for a
 * join link, the filters, the owner's part and the final field values. The first two tests call
 * the identifier and link functions directly. The others share a fixture whose context and start
 * time are constant, and pass lists of occurrences through the complete mapping. An occurrence may
 * bring its own digest; otherwise the mapper makes one, so both routes are covered. Helpers
 * dereference parse results unchecked and need well-formed input.
 */
#include "LauncherCore/CalendarLinks/Mapping/ICSMeetingMapper.h"

#include "LauncherCore/CalendarLinks/Mapping/ICSEventDigest.h"
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

Instant utc(const char* iso)
{
    return *Iso8601::parse(QString::fromLatin1(iso));
}

Url url(QStringView text)
{
    return *Url::parse(text);
}

// Gives a half-hour occurrence with neither attendees nor link; the tests add what they need to
// the result.
ICSOccurrence occurrence(const QString& uid, Instant start, std::optional<Instant> originalStart = std::nullopt,
                         int masterOrdinal = 0)
{
    ICSOccurrence o;
    o.event.uid = uid;
    o.event.masterOrdinal = masterOrdinal;
    o.start = start;
    o.end = start.addSecs(1800);
    o.originalStart = originalStart;
    return o;
}

TEST(ICSMeetingMapper, OccurrenceID)
{
    // Second 0 of the count used in identifiers, so that the cases below can place starts on both
    // sides of it.
    const Instant reference = Instant::fromSecondsSince2001(0);
    const Instant start = utc("2024-05-06T09:00:00Z");
    const QString startSeconds = QString::number(start.secondsSince2001());
    struct Case {
        const char* name;
        ICSOccurrence occurrence;
        QString expected;
    };
    // The identifier is the prefix, the escaped UID, "#" and the ordinal if it is not 0, "@" and
    // the original start if the occurrence was moved, then "-" and the start. "#", "@" and "-"
    // inside a UID are escaped because they separate these parts. Whether an occurrence was moved
    // is decided on the full instants: 400 ms apart still adds the "@" part, although both numbers
    // then print the same.
    const Case cases[] = {
        {"plain", occurrence(u"u1"_s, start), u"ics:L:u1-"_s + startSeconds},
        {"escaped UID", occurrence(u"a#b@c-"_s, start), u"ics:L:a%23b%40c%2D-"_s + startSeconds},
        {"ordinal 0 adds nothing", occurrence(u"u1"_s, start, std::nullopt, 0), u"ics:L:u1-"_s + startSeconds},
        {"ordinal 2", occurrence(u"u1"_s, start, std::nullopt, 2), u"ics:L:u1#2-"_s + startSeconds},
        {"at its original start", occurrence(u"u1"_s, start, start), u"ics:L:u1-"_s + startSeconds},
        {"moved", occurrence(u"u1"_s, start, start.addSecs(-3600)),
         u"ics:L:u1@"_s + QString::number(start.secondsSince2001() - 3600) + u"-"_s + startSeconds},
        {"moved within the second", occurrence(u"u1"_s, start, start.addMSecs(400)),
         u"ics:L:u1@"_s + startSeconds + u"-"_s + startSeconds},
        {"ordinal and moved", occurrence(u"u@1"_s, start, start.addSecs(60), 1),
         u"ics:L:u%401#1@"_s + QString::number(start.secondsSince2001() + 60) + u"-"_s + startSeconds},
        // Whole seconds are truncated toward zero on both sides of the reference date.
        {"0.9 s after 2001", occurrence(u"u1"_s, reference.addMSecs(900)), u"ics:L:u1-0"_s},
        {"0.9 s before 2001", occurrence(u"u1"_s, reference.addMSecs(-900)), u"ics:L:u1-0"_s},
        {"a day before 2001", occurrence(u"u1"_s, reference.addSecs(-86400)), u"ics:L:u1--86400"_s},
        {"moved from before 2001", occurrence(u"u1"_s, reference.addSecs(10), reference.addSecs(-5)),
         u"ics:L:u1@-5-10"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = ICSMeetingMapper::occurrenceID(c.occurrence, u"ics:L");
        EXPECT_EQ(id, c.expected);
        // The identifier parser reads the start back from the end.
        const qint64 seconds = c.occurrence.start.secondsSince2001();
        // Fractions of a second are not kept in the identifier, so the start read back is compared
        // with the whole second.
        EXPECT_EQ(MeetingOccurrenceID::startDate(id), Instant::fromSecondsSince2001(seconds));
        // Cuts off the start's digits, with their sign, and the one separator before them. For
        // "ics:L:u1--86400" that is 6 characters plus 1, which leaves "ics:L:u1".
        EXPECT_EQ(MeetingOccurrenceID::eventIdentifier(id), id.first(id.size() - QString::number(seconds).size() - 1));
    }
}

TEST(ICSMeetingMapper, ScanJoinURL)
{
    struct Case {
        const char* name;
        std::optional<QString> conference;
        std::optional<QString> url;
        std::optional<QString> location;
        std::optional<QString> description;
        // The answer the stop test gives whenever it is asked; false means stop.
        bool goOn;
        std::optional<QString> expected;
        // False when the scan was stopped early, so an empty result does not yet mean that there
        // is no link.
        bool isComplete;
    };
    const QString zoom = u"https://example.zoom.us/j/123"_s;
    const QString meet = u"https://meet.google.com/abc-defg-hij"_s;
    const QString teams = u"https://teams.microsoft.com/l/meetup-join/x"_s;
    const QString page = u"https://intranet.example.com/agenda"_s;
    // The order of preference is the conference link, a meeting link in the URL field, the
    // location, the description, and last an ordinary web page in the URL field. A conference link
    // is returned even when the stop test says stop, as no text has to be read for it. In the
    // stopped case the web page is not offered as a fallback, because the unread text still holds
    // a meeting link.
    const Case cases[] = {
        {"conference link first", teams, zoom, meet, meet, true, teams, true},
        {"conference link when stopped", teams, std::nullopt, meet, std::nullopt, false, teams, true},
        {"conference link the extractor refuses", u"foo:bar"_s, std::nullopt, meet, std::nullopt, true, meet, true},
        {"meeting link in URL beats the text", std::nullopt, zoom, meet, teams, true, zoom, true},
        {"location beats description", std::nullopt, std::nullopt, u"Join "_s + meet, u"or "_s + teams, true, meet,
         true},
        {"web page in URL loses to the description", std::nullopt, page, std::nullopt, u"Join: "_s + teams, true, teams,
         true},
        {"web page in URL as the last resort", std::nullopt, page, u"Room 4"_s, u"no link"_s, true, page, true},
        {"URL the launcher cannot open", std::nullopt, u"ftp://files.example.com/x"_s, std::nullopt, std::nullopt, true,
         std::nullopt, true},
        {"nothing at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, std::nullopt, true},
        // Long enough to be read in pieces, between which the stop test is asked.
        {"stopped while reading the text", std::nullopt, page, u"word "_s.repeated(600) + meet, std::nullopt, false,
         std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ICSEvent event;
        event.uid = u"u1"_s;
        if (c.conference)
            event.conferenceURL = url(*c.conference);
        if (c.url)
            event.url = url(*c.url);
        event.location = c.location;
        event.description = c.description;
        const bool goOn = c.goOn;
        // The scan asks this callback whether it may go on.
        const MeetingURLExtractor::ScanResult result = ICSMeetingMapper::scanJoinURL(event, [goOn] { return goOn; });
        EXPECT_EQ(result.url, c.expected ? std::optional<Url>(url(*c.expected)) : std::nullopt);
        EXPECT_EQ(result.isComplete, c.isComplete);
    }
}

// Shared input for the tests of the complete mapping: a calendar context without an owner, a fixed
// start, and a builder for an event that passes the filters. Tests that need an owner copy the
// context and set the address on the copy.
class ICSMeetingMapperMeetings : public ::testing::Test {
protected:
    // Stands for "include these" in the three filter arguments, which are, in order, meetings
    // without links, maybe meetings and all-day meetings.
    static constexpr bool all = true;
    const CalendarLinkContext context{u"ics:6F1C3B1E-0000-4000-8000-000000000001"_s, u"Team"_s, std::nullopt};
    const Instant start = utc("2024-05-06T09:00:00Z");

    // An event with a Zoom link in its location, Ana accepted and Bo tentative.
    ICSOccurrence linked(const QString& uid) const
    {
        ICSOccurrence o = occurrence(uid, start);
        o.event.summary = u"Sync "_s + uid;
        o.event.location = u"https://example.zoom.us/j/1"_s;
        o.event.attendees = {ICSAttendee{u"ana@example.com"_s, u"Ana"_s, u"ACCEPTED"_s, std::nullopt},
                             ICSAttendee{u"Bo@Example.com"_s, std::nullopt, u"TENTATIVE"_s, std::nullopt}};
        o.event.attendeeCount = 2;
        return o;
    }

    // A missing UID becomes an empty string, so the result keeps one entry per meeting and its
    // order.
    static QStringList uids(const QList<Meeting>& meetings)
    {
        QStringList result;
        for (const Meeting& m : meetings)
            result.append(m.externalUID().value_or(QString()));
        return result;
    }
};

TEST_F(ICSMeetingMapperMeetings, Filters)
{
    // Each event after the first differs from it in one property, so a wrong result points to one
    // filter.
    QList<ICSOccurrence> occurrences;
    occurrences.append(linked(u"plain"_s));
    occurrences.append(linked(u"cancelled"_s));
    occurrences.last().event.status = u"CANCELLED"_s;
    occurrences.append(linked(u"allday"_s));
    occurrences.last().isAllDay = true;
    occurrences.append(linked(u"nolink"_s));
    occurrences.last().event.location = u"Room 4"_s;
    // Tentative by the event's own status, even though the owner accepted.
    occurrences.append(linked(u"tentative"_s));
    occurrences.last().event.status = u"TENTATIVE"_s;
    occurrences.append(linked(u"confirmed"_s));
    occurrences.last().event.status = u"CONFIRMED"_s;

    struct Case {
        bool withoutLinks;
        bool maybe;
        bool allDay;
        QStringList expected;
    };
    // The cancelled event is absent from every row, even the one that lets everything else
    // through: no flag brings it back. The remaining events keep their input order.
    const Case cases[] = {
        {all, all, all, {u"plain"_s, u"allday"_s, u"nolink"_s, u"tentative"_s, u"confirmed"_s}},
        {false, all, all, {u"plain"_s, u"allday"_s, u"tentative"_s, u"confirmed"_s}},
        {all, false, all, {u"plain"_s, u"allday"_s, u"nolink"_s, u"confirmed"_s}},
        {all, all, false, {u"plain"_s, u"nolink"_s, u"tentative"_s, u"confirmed"_s}},
        {false, false, false, {u"plain"_s, u"confirmed"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withoutLinks << c.maybe << c.allDay);
        const QList<Meeting> meetings =
            ICSMeetingMapper::meetings(occurrences, context, std::nullopt, c.withoutLinks, c.maybe, c.allDay);
        EXPECT_EQ(uids(meetings), c.expected);
        // Bo answered TENTATIVE in these events, but no owner is given here, so that answer makes
        // none of them a maybe.
        for (const Meeting& m : meetings)
            EXPECT_EQ(m.isMaybe(), m.externalUID() == u"tentative"_s);
    }
}

TEST_F(ICSMeetingMapperMeetings, OwnerRules)
{
    struct Case {
        const char* name;
        std::optional<QString> ownerEmail;
        std::optional<QString> calendarNameGuess;
        // Which attendee is marked: 0 Ana, 1 Bo, -1 nobody.
        int marked;
    };
    const Case cases[] = {
        {"configured owner, normalised", u"  MAILTO:Ana@Example.COM "_s, std::nullopt, 0},
        {"configured owner beats the feed's name", u"ana@example.com"_s, u"bo@example.com"_s, 0},
        {"feed named like an address", std::nullopt, u"Bo@Example.com"_s, 1},
        {"blank configured owner falls back", u"  "_s, u"bo@example.com"_s, 1},
        {"feed name with a space", std::nullopt, u"Bo Smith@example.com"_s, -1},
        {"feed name without a dot after @", std::nullopt, u"bo@localhost"_s, -1},
        {"no owner", std::nullopt, std::nullopt, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's context is constant, so the owner is set on a copy.
        CalendarLinkContext owned = context;
        owned.ownerEmail = c.ownerEmail;
        const QList<Meeting> meetings =
            ICSMeetingMapper::meetings({linked(u"u1"_s)}, owned, c.calendarNameGuess, all, all, all);
        ASSERT_EQ(meetings.size(), 1);
        const Meeting& m = meetings.first();
        ASSERT_EQ(m.participants().size(), 2);
        EXPECT_EQ(m.participants()[0].isCurrentUser(), c.marked == 0);
        EXPECT_EQ(m.participants()[1].isCurrentUser(), c.marked == 1);
        // Bo answered TENTATIVE: a maybe meeting only when Bo is the owner.
        EXPECT_EQ(m.isMaybe(), c.marked == 1);
        // The owner's answer must reach the filter as well as the flag: with maybe meetings
        // excluded, the event disappears exactly when Bo is the owner.
        EXPECT_EQ(ICSMeetingMapper::meetings({linked(u"u1"_s)}, owned, c.calendarNameGuess, all, false, all).size(),
                  c.marked == 1 ? 0 : 1);
    }
}

TEST_F(ICSMeetingMapperMeetings, BuildsTheMeeting)
{
    // The UID holds a "#", so the identifier needs escaping, while externalUID() below must return
    // it unescaped.
    ICSOccurrence o = linked(u"u#1"_s);
    o.event.summary = QString();
    o.event.location = u"  Room 4 \n"_s;
    // Notes made of white space alone must come out as absent, not as an empty text.
    o.event.description = u" \n "_s;
    // Two attendees are listed but 40 are counted; the meeting must report 40 and still list the
    // two.
    o.event.attendeeCount = 40;
    o.event.organizer = ICSAttendee{u"org@example.com"_s, u"Olga"_s, std::nullopt, u"REQ-PARTICIPANT"_s};
    o.event.masterOrdinal = 1;
    o.originalStart = start.addSecs(-86400);
    o.isAllDay = true;
    // A digest made ahead is used as it is: its link wins over the event's texts.
    o.digest = std::make_shared<const ICSEventDigest>(o.event, url(u"https://meet.google.com/abc-defg-hij"));

    CalendarLinkContext owned = context;
    owned.ownerEmail = u"org@example.com"_s;
    const QList<Meeting> meetings = ICSMeetingMapper::meetings({o}, owned, std::nullopt, all, all, all);
    ASSERT_EQ(meetings.size(), 1);
    const Meeting& m = meetings.first();
    // The identifier's format has its own test, so here it is enough that the mapper uses that
    // same function with the context's calendar.
    EXPECT_EQ(m.id(), ICSMeetingMapper::occurrenceID(o, context.calendarID));
    EXPECT_EQ(m.title(), u"Untitled"_s);
    EXPECT_EQ(m.startDate(), start);
    EXPECT_EQ(m.endDate(), start.addSecs(1800));
    EXPECT_EQ(m.url(), url(u"https://meet.google.com/abc-defg-hij"));
    EXPECT_EQ(m.platform(), MeetingPlatform::meet);
    EXPECT_EQ(m.calendarIdentifier(), context.calendarID);
    EXPECT_TRUE(m.isAllDay());
    EXPECT_FALSE(m.isMaybe());
    EXPECT_EQ(m.calendarName(), u"Team"_s);
    // No colour is set in this test, so this is the default.
    EXPECT_EQ(m.calendarColorHex(), u"#8E8E93"_s);
    EXPECT_EQ(m.attendeeCount(), 40);
    EXPECT_EQ(m.location(), u"Room 4"_s);
    EXPECT_EQ(m.notes(), std::nullopt);
    // The role comes from being the organizer, not from the REQ-PARTICIPANT value, and the status
    // is unknown because no answer was given. The last argument is true because the configured
    // owner has this address.
    EXPECT_EQ(m.organizer(), MeetingParticipant(u"Olga"_s, u"org@example.com"_s, MeetingParticipant::Role::organizer,
                                                MeetingParticipant::Status::unknown, true));
    // The organizer is kept apart and not added to the participants.
    EXPECT_EQ(m.participants().size(), 2);
    EXPECT_EQ(m.externalUID(), u"u#1"_s);
    EXPECT_EQ(m.originalOccurrenceDate(), start.addSecs(-86400));
    EXPECT_TRUE(m.mergedCopyIDs().isEmpty());
    EXPECT_EQ(m.titleKey().value, u"untitled"_s);
}

TEST_F(ICSMeetingMapperMeetings, EachEventWithoutADigestGetsItsOwnOwnerView)
{
    // Digests made here live one occurrence each; the owner's view of one event must never be
    // taken for the next, whose digest may be made where the last one was.
    QList<ICSOccurrence> occurrences;
    // Events 0 and 2 list Bo, the owner, who is tentative; 1 and 3 list a lone attendee who
    // accepted. Neighbours therefore always differ, and a view carried over from one event to the
    // next would show in the status or in the number of participants.
    for (int i = 0; i < 4; ++i) {
        occurrences.append(linked(u"e"_s + QString::number(i)));
        if (i % 2)
            occurrences.last().event.attendees = {ICSAttendee{u"cy@example.com"_s, std::nullopt, u"ACCEPTED"_s, {}}};
    }
    CalendarLinkContext owned = context;
    owned.ownerEmail = u"bo@example.com"_s;
    const QList<Meeting> meetings = ICSMeetingMapper::meetings(occurrences, owned, std::nullopt, all, all, all);
    ASSERT_EQ(meetings.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const bool hasOwner = i % 2 == 0;
        EXPECT_EQ(meetings[i].isMaybe(), hasOwner);
        EXPECT_EQ(meetings[i].participants().size(), hasOwner ? 2 : 1);
        // Empty, not unknown, when the owner is not among the attendees.
        EXPECT_EQ(meetings[i].currentUserStatus(),
                  hasOwner ? std::optional(MeetingParticipant::Status::tentative) : std::nullopt);
    }
}

TEST_F(ICSMeetingMapperMeetings, SameInputSameMeetingsWhateverTheFilters)
{
    // Three daily occurrences of one series share a UID and differ in their start. Each sits at
    // its original start, so the identifiers get no "@" part. The fourth event has no location and
    // thus no link.
    QList<ICSOccurrence> occurrences;
    for (int i = 0; i < 3; ++i) {
        occurrences.append(linked(u"series"_s));
        occurrences.last().start = start.addSecs(i * 86400);
        occurrences.last().originalStart = occurrences.last().start;
    }
    occurrences.append(linked(u"other"_s));
    occurrences.last().event.location.reset();

    const QList<Meeting> first = ICSMeetingMapper::meetings(occurrences, context, std::nullopt, all, all, all);
    EXPECT_EQ(ICSMeetingMapper::meetings(occurrences, context, std::nullopt, all, all, all), first);
    const QList<Meeting> linkedOnly = ICSMeetingMapper::meetings(occurrences, context, std::nullopt, false, all, all);
    ASSERT_EQ(linkedOnly.size(), 3);
    // Filtering may drop meetings but must not change the ones that stay: the three linked ones
    // equal the first three of the unfiltered result, field by field.
    EXPECT_EQ(linkedOnly, first.first(3));
    // Guards the access to index 3 below.
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[3].url(), std::nullopt);
    EXPECT_EQ(first[3].platform(), MeetingPlatform::unknown);
}

} // namespace
} // namespace vantory
