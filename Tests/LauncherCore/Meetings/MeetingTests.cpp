/*
 * Tests the meeting record and its participants: what construction changes in the given values,
 * what equality and hash look at, and what the copying methods leave alone. Almost every test
 * starts from the same base fields and alters just what it is about, so a difference in the result
 * comes from that change. The with-methods return a new meeting, which lets one constant original
 * serve as the yardstick for several copies.
 */
#include "LauncherCore/Meetings/Meeting.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using Role = MeetingParticipant::Role;
using Status = MeetingParticipant::Status;

const Instant start = Instant::fromSecondsSince2001(600);

Meeting::Fields baseFields()
{
    return {.id = "E1-600",
            .title = "Standup",
            .startDate = start,
            .endDate = start.addSecs(1800),
            .calendarIdentifier = "work"};
}

// Takes a plain function pointer, so only lambdas without captures fit. Tests that feed in loop
// variables therefore fill the fields by hand.
Meeting meetingWith(void (*change)(Meeting::Fields&))
{
    Meeting::Fields fields = baseFields();
    change(fields);
    return Meeting(std::move(fields));
}

MeetingParticipant person(const char* email, Status status, bool isCurrentUser = false)
{
    return MeetingParticipant(std::nullopt, QString::fromUtf8(email), Role::attendee, status, isCurrentUser);
}

TEST(MeetingRecord, InitialiserNormalisesTitleCountAndTexts)
{
    // Only a truly empty title is replaced. Unlike location and notes, a title of blanks is
    // neither trimmed nor treated as missing.
    EXPECT_EQ(meetingWith([](auto& f) { f.title = ""; }).title(), u"Untitled");
    EXPECT_EQ(meetingWith([](auto& f) { f.title = "   "; }).title(), u"   ");

    const QList<MeetingParticipant> two{person("a@example.com", Status::accepted),
                                        person("b@example.com", Status::pending)};
    // The count is the larger of the given number and the length of the participant list: with two
    // listed, 0 and 1 both become 2, while 10 stays, since a meeting may have more attendees than
    // are listed.
    for (const auto& [given, expected] : {std::pair{0, 2}, std::pair{1, 2}, std::pair{10, 10}}) {
        Meeting::Fields fields = baseFields();
        fields.participants = two;
        fields.attendeeCount = given;
        EXPECT_EQ(Meeting(fields).attendeeCount(), expected) << given;
    }

    // Texts are trimmed at both ends, and what is blank afterwards turns into no value, so callers
    // need not tell a blank text from a missing one. Unicode spaces count as well: a no-break
    // space and a line separator together give no value. Location and notes follow the same rule.
    const struct {
        std::optional<QString> given;
        std::optional<QString> expected;
    } texts[] = {
        {QString::fromUtf8("  Room 4 \n"), QString::fromUtf8("Room 4")},
        {QString::fromUtf8("\n "), std::nullopt},
        {QString::fromUtf8("\u00a0\u2028"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
        {QString::fromUtf8("Room 4"), QString::fromUtf8("Room 4")},
    };
    for (const auto& t : texts) {
        Meeting::Fields fields = baseFields();
        fields.location = t.given;
        fields.notes = t.given;
        const Meeting meeting(fields);
        EXPECT_EQ(meeting.location(), t.expected) << t.given.value_or("(none)").toStdString();
        EXPECT_EQ(meeting.notes(), t.expected);
    }

    // Nothing to trim: the very same text comes back, not a copy.
    Meeting::Fields fields = baseFields();
    const QString room = QString::fromUtf8("Room 4");
    fields.location = room;
    EXPECT_TRUE(Meeting(fields).location()->isSharedWith(room));
}

TEST(MeetingRecord, ParticipantNamesAndIdentifiers)
{
    // With neither name nor address, the display name falls back to a fixed word and the
    // identifier to the raw value of the role. The blank name is dropped just like a missing one.
    const MeetingParticipant anonymous(QString(" "), std::nullopt, Role::organizer, Status::unknown, false);
    EXPECT_EQ(anonymous.name(), std::nullopt);
    EXPECT_EQ(anonymous.displayName(), u"Participant");
    EXPECT_EQ(anonymous.id(), u"organizer");

    // The address serves as identifier only after trimming; with the blanks kept, the same person
    // could appear under two identifiers.
    const MeetingParticipant named(QString("Ada"), QString(" ada@example.com "), Role::attendee, Status::accepted,
                                   false);
    EXPECT_EQ(named.displayName(), u"Ada");
    EXPECT_EQ(named.id(), u"ada@example.com");

    // The address is second choice for the display name, after the name and before the fixed word.
    const MeetingParticipant mailOnly(std::nullopt, QString("bo@example.com"), Role::speaker, Status::tentative, false);
    EXPECT_EQ(mailOnly.displayName(), u"bo@example.com");

    // Raw values match exactly, including case: "Organizer" with a capital is no role, although
    // "organizer" is the raw value seen above.
    EXPECT_EQ(fromRawValue<MeetingParticipant::Status>(u"delegated"), Status::delegated);
    EXPECT_EQ(fromRawValue<MeetingParticipant::Role>(u"Organizer"), std::nullopt);
}

TEST(MeetingRecord, CurrentUserStatusIsTheFirstMarkedParticipant)
{
    // Two participants are marked as the current user, and the earlier one in the list wins,
    // giving declined. The organizer is marked too and has accepted, so the result also shows that
    // the organizer does not take precedence.
    const Meeting marked = meetingWith([](auto& f) {
        f.organizer = MeetingParticipant(QString("Org"), std::nullopt, Role::organizer, Status::accepted, true);
        f.participants = {person("a@example.com", Status::accepted), person("me@example.com", Status::declined, true),
                          person("me2@example.com", Status::accepted, true)};
    });
    EXPECT_EQ(marked.currentUserStatus(), Status::declined);

    // The organizer alone does not count.
    const Meeting unmarked = meetingWith([](auto& f) {
        f.organizer = MeetingParticipant(QString("Org"), std::nullopt, Role::organizer, Status::accepted, true);
        f.participants = {person("a@example.com", Status::accepted)};
    });
    EXPECT_EQ(unmarked.currentUserStatus(), std::nullopt);
}

TEST(MeetingRecord, TitleKeyTakesNoPartInEqualityOrHash)
{
    const Meeting plain = meetingWith([](auto&) {});
    // Only the title key is set here. Since the two meetings compare equal, they must also hash
    // alike for the same seed, or hashed containers would treat them as different entries.
    const Meeting keyed = meetingWith([](auto& f) { f.titleKey.value = QString("standup"); });
    EXPECT_EQ(plain, keyed);
    EXPECT_EQ(qHash(plain, 7), qHash(keyed, 7));

    const Meeting otherNotes = meetingWith([](auto& f) { f.notes = QString("Agenda"); });
    EXPECT_NE(plain, otherNotes);
    // The identifiers of merged copies do take part in equality, so merging alone makes a meeting
    // differ from its original.
    const Meeting otherCopies = plain.withMergedCopyIDs({"B-1"});
    EXPECT_NE(plain, otherCopies);
}

TEST(MeetingRecord, CopiesReplaceOnlyTheirFields)
{
    const Meeting meeting = meetingWith([](auto& f) { f.id = "A-1"; });

    // A meeting never lists itself as its own copy: "A-1" is the identifier of this meeting and is
    // filtered out, which leaves "B-1".
    const Meeting merged = meeting.withMergedCopyIDs({"A-1", "B-1"});
    EXPECT_EQ(merged.mergedCopyIDs(), QSet<QString>{"B-1"});

    const auto link = Url::parse(u"https://zoom.us/j/1");
    const Meeting linked = meeting.withURL(link, MeetingPlatform::zoom);
    EXPECT_EQ(linked.url(), link);
    EXPECT_EQ(linked.platform(), MeetingPlatform::zoom);
    // Undoing the change must give back an equal meeting, which proves that no other compared
    // field was touched. The link and its platform are replaced together, so both have to be
    // reset.
    EXPECT_EQ(linked.withURL(std::nullopt, MeetingPlatform::unknown), meeting);

    const Meeting moved = meeting.withDates(start.addSecs(60), start.addSecs(120));
    EXPECT_EQ(moved.startDate(), start.addSecs(60));
    EXPECT_EQ(moved.endDate(), start.addSecs(120));
    EXPECT_EQ(moved.withDates(meeting.startDate(), meeting.endDate()), meeting);

    EXPECT_EQ(meeting.withCalendarColor("#FF0000").calendarColorHex(), u"#FF0000");
}

TEST(MeetingRecord, CalendarLinkMeetingsAreRecognisedByTheirCalendar)
{
    // The prefix "ics:" of the calendar identifier decides, and its case matters: "ICS:x" is not
    // recognised.
    EXPECT_TRUE(meetingWith([](auto& f) {
                    f.calendarIdentifier = "ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
                }).isFromCalendarLink());
    EXPECT_FALSE(meetingWith([](auto& f) { f.calendarIdentifier = "work"; }).isFromCalendarLink());
    EXPECT_FALSE(meetingWith([](auto& f) { f.calendarIdentifier = "ICS:x"; }).isFromCalendarLink());
}

} // namespace
} // namespace vantory
