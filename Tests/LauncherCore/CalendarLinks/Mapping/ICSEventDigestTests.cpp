/*
 * Checks how one calendar event is condensed into a digest: participants, organizer, an index from
 * address to attendee positions, answers, attendee count and title key. The helpers build events
 * from raw attendee values, and the tests compare the digest with results written out by hand. The
 * last test asks the digest for the view of a given owner, which returns marked copies of the
 * participants and leaves the digest as it was. Positions matter throughout: participants, answers
 * and index entries all refer to the order of the event's attendee list.
 */
#include "LauncherCore/CalendarLinks/Mapping/ICSEventDigest.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Role = MeetingParticipant::Role;
using Status = MeetingParticipant::Status;

// The parameter order differs from the field order of ICSAttendee, where the name comes second;
// here it is last because few cases need it.
ICSAttendee attendee(std::optional<QString> email, std::optional<QString> partstat = std::nullopt,
                     std::optional<QString> role = std::nullopt, std::optional<QString> name = std::nullopt)
{
    return ICSAttendee{std::move(email), std::move(name), std::move(partstat), std::move(role)};
}

ICSEvent eventWith(QList<ICSAttendee> attendees, std::optional<ICSAttendee> organizer = std::nullopt)
{
    ICSEvent event;
    event.uid = u"u1"_s;
    event.summary = u"Sync"_s;
    // The size has to be read before the list is moved from on the next line.
    event.attendeeCount = attendees.size();
    event.attendees = std::move(attendees);
    event.organizer = std::move(organizer);
    return event;
}

MeetingParticipant participant(std::optional<QString> name, std::optional<QString> email, Role role, Status status,
                               bool isCurrentUser = false)
{
    return MeetingParticipant(std::move(name), std::move(email), role, status, isCurrentUser);
}

TEST(ICSEventDigest, MapsAttendeesOrganizerAndIndex)
{
    // The first and last attendees share an address once it is trimmed and lowercased, which gives
    // one index key with two positions. The third has a blank address and must keep its place in
    // the list without getting a key.
    ICSEvent event = eventWith(
        {
            attendee(u" Ana@Example.com "_s, u"ACCEPTED"_s, u"chair"_s, u"  Ana  "_s),
            attendee(u"MAILTO:Bo@Example.COM"_s, u"tentative"_s, u"REQ-PARTICIPANT"_s),
            attendee(u"   "_s, u"DECLINED"_s, u"OPT-PARTICIPANT"_s, u"Cy"_s),
            // Untrimmed values are not the standard ones.
            attendee(u"dee@example.com"_s, u" TENTATIVE "_s, u"NON-PARTICIPANT"_s),
            attendee(u"ana@example.com"_s, std::nullopt, u" CHAIR"_s),
        },
        attendee(u"mailto:Org@Example.com"_s, u"NEEDS-ACTION"_s, u"OPT-PARTICIPANT"_s, u"Olga"_s));
    event.location = u"  Room 1 \n"_s;
    event.description = u" notes "_s;
    const ICSEventDigest digest(event, Url::parse(u"https://example.zoom.us/j/1"));

    EXPECT_EQ(digest.joinURL(), Url::parse(u"https://example.zoom.us/j/1"));
    EXPECT_EQ(digest.platform(), MeetingPlatform::zoom);
    // Names and addresses are trimmed but keep their case and any mailto prefix, and blank ones
    // become empty optionals. Roles and answers match regardless of case but not with spaces
    // around them: "chair" gives organizer, while " CHAIR" gives unknown.
    const QList<MeetingParticipant> expected{
        participant(u"Ana"_s, u"Ana@Example.com"_s, Role::organizer, Status::accepted),
        participant(std::nullopt, u"MAILTO:Bo@Example.COM"_s, Role::attendee, Status::tentative),
        participant(u"Cy"_s, std::nullopt, Role::optional, Status::declined),
        participant(std::nullopt, u"dee@example.com"_s, Role::unknown, Status::unknown),
        participant(std::nullopt, u"ana@example.com"_s, Role::unknown, Status::unknown),
    };
    EXPECT_EQ(digest.participants(), expected);
    // The organizer's role is fixed by the position in the event, not by the role value, which
    // says OPT-PARTICIPANT here.
    EXPECT_EQ(digest.organizer(),
              participant(u"Olga"_s, u"mailto:Org@Example.com"_s, Role::organizer, Status::pending));
    EXPECT_EQ(digest.organizerEmail(), u"org@example.com"_s);
    const QHash<QString, QList<int>> indices{
        {u"ana@example.com"_s, {0, 4}},
        {u"bo@example.com"_s, {1}},
        {u"dee@example.com"_s, {3}},
    };
    EXPECT_EQ(digest.attendeeIndices(), indices);
    // Answers are uppercased but not trimmed, and a missing one keeps its slot, so the list stays
    // parallel to the participants.
    const QList<std::optional<QString>> partstats{u"ACCEPTED"_s, u"TENTATIVE"_s, u"DECLINED"_s, u" TENTATIVE "_s,
                                                  std::nullopt};
    EXPECT_EQ(digest.partstats(), partstats);
    EXPECT_EQ(digest.attendeeCount(), 5);
    EXPECT_EQ(digest.titleKey(), u"sync"_s);
    // Kept as the event has them; the meeting trims them.
    EXPECT_EQ(digest.location(), u"  Room 1 \n"_s);
    EXPECT_EQ(digest.notes(), u" notes "_s);
}

TEST(ICSEventDigest, CountsAndTitleKeys)
{
    struct Case {
        const char* name;
        QList<ICSAttendee> attendees;
        qsizetype eventCount;
        QString summary;
        int attendeeCount;
        QString titleKey;
    };
    // The larger of the event's own count and the list's length is used: 900 counted with 2 listed
    // gives 900, while 1 counted with 2 listed gives 2. The title key is lowercased, with runs of
    // white space reduced to one space and the ends trimmed.
    const Case cases[] = {
        {"no attendees", {}, 0, u"Weekly   Sync\n"_s, 0, u"weekly sync"_s},
        {"no attendees kept, some counted", {}, 7, u"Sync"_s, 7, u"sync"_s},
        {"cut at the cap", {attendee(u"a@x.org"_s), attendee(u"b@x.org"_s)}, 900, u"Sync"_s, 900, u"sync"_s},
        {"count below the list", {attendee(u"a@x.org"_s), attendee(u"b@x.org"_s)}, 1, u"Sync"_s, 2, u"sync"_s},
        {"empty summary", {}, 0, u""_s, 0, u"untitled"_s},
        // Only an empty summary is untitled.
        {"blank summary", {}, 0, u"   "_s, 0, u""_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ICSEvent event = eventWith(c.attendees);
        // Replaces the count set by eventWith, so that it can disagree with the list.
        event.attendeeCount = c.eventCount;
        event.summary = c.summary;
        const ICSEventDigest digest(event, std::nullopt);
        EXPECT_EQ(digest.attendeeCount(), c.attendeeCount);
        EXPECT_EQ(digest.titleKey(), c.titleKey);
        EXPECT_EQ(digest.participants().size(), c.attendees.size());
        EXPECT_EQ(digest.partstats().size(), c.attendees.size());
        EXPECT_EQ(digest.platform(), MeetingPlatform::unknown);
        EXPECT_FALSE(digest.organizer());
        EXPECT_FALSE(digest.organizerEmail());
    }
}

TEST(ICSEventDigest, OwnerView)
{
    // Ana and Dee are each listed twice with opposite answers in opposite order, so the cases can
    // tell "the first answer counts" from "any tentative answer counts".
    const ICSEventDigest digest(eventWith(
                                    {
                                        attendee(u"MAILTO:Ana@Example.COM"_s, u"TENTATIVE"_s),
                                        attendee(u"bo@example.com"_s, u"ACCEPTED"_s),
                                        attendee(u"ana@example.com"_s, u"ACCEPTED"_s),
                                        attendee(u"cy@example.com"_s, u" TENTATIVE "_s),
                                        attendee(u"dee@example.com"_s, u"ACCEPTED"_s),
                                        attendee(u"dee@example.com"_s, u"TENTATIVE"_s),
                                    },
                                    attendee(u"Org@Example.com"_s, u"TENTATIVE"_s)),
                                std::nullopt);

    struct Case {
        std::optional<QString> owner;
        // Positions in the attendee list that must be flagged as the current user.
        QList<int> marked;
        bool organizerMarked;
        bool tentative;
    };
    const Case cases[] = {
        {std::nullopt, {}, false, false},
        // Both entries of the address are the owner; the first one's answer counts.
        {u"ana@example.com"_s, {0, 2}, false, true},
        {u"dee@example.com"_s, {4, 5}, false, false},
        {u"bo@example.com"_s, {1}, false, false},
        // Not trimmed, so not the standard value.
        {u"cy@example.com"_s, {3}, false, false},
        // The organizer's own answer never makes the owner tentative.
        {u"org@example.com"_s, {}, true, false},
        // The caller normalises; other forms are not found.
        {u"Ana@example.com"_s, {}, false, false},
        {u"mailto:ana@example.com"_s, {}, false, false},
        {u"nobody@example.com"_s, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner.value_or(u"(none)"_s).toStdString());
        const ICSEventDigest::OwnerView view = digest.ownerView(c.owner);
        // The loop below indexes both lists with the same position, so a difference in size must
        // stop the test here.
        ASSERT_EQ(view.participants.size(), digest.participants().size());
        for (qsizetype i = 0; i < view.participants.size(); ++i) {
            const MeetingParticipant& stored = digest.participants()[i];
            const MeetingParticipant& seen = view.participants[i];
            EXPECT_EQ(seen.isCurrentUser(), c.marked.contains(int(i))) << i;
            // Rebuilding the stored participant with the flag that was seen proves that nothing
            // but the flag differs between the two.
            EXPECT_EQ(seen, MeetingParticipant(stored.name(), stored.email(), stored.role(), stored.status(),
                                               seen.isCurrentUser()));
        }
        ASSERT_TRUE(view.organizer);
        EXPECT_EQ(view.organizer->isCurrentUser(), c.organizerMarked);
        EXPECT_EQ(view.organizer->email(), u"Org@Example.com"_s);
        EXPECT_EQ(view.ownerIsTentative, c.tentative);
    }
    // The digest itself is never changed.
    for (const MeetingParticipant& p : digest.participants())
        EXPECT_FALSE(p.isCurrentUser());
    EXPECT_FALSE(digest.organizer()->isCurrentUser());
}

} // namespace
} // namespace vantory
