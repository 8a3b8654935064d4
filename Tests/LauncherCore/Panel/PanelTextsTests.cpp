/*
 * Pins down the exact wording shown for an empty meeting list and for a meeting's detail. The
 * empty-state test passes each state to the symbol, title, message and button functions and
 * compares the four results with its row. The detail tests build meetings from short participant
 * lists, or pass raw notes, and compare the resulting line of names or the notes left once link
 * lines are gone. Strings are compared whole, so a changed separator or full stop fails too.
 */
#include "LauncherCore/Panel/MeetingDetailText.h"
#include "LauncherCore/Panel/MeetingListEmptyStateText.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Kind = MeetingListEmptyState::Kind;
using Action = MeetingListEmptyStateText::Action;
using Role = MeetingParticipant::Role;
using Status = MeetingParticipant::Status;

TEST(MeetingListEmptyStateText, TitlesMessagesAndButtons)
{
    const struct {
        MeetingListEmptyState state;
        // Shows in the text of the noMeetings rows only: 0 and -2 both read "today", 1 reads
        // "today or tomorrow", and 14 reads "in the next 14 days". The other kinds pass 7 and
        // expect no day count.
        qint64 daysAhead;
        // When true, the message drops the mention of a link: "Nothing in the next 14 days." in
        // place of "Nothing with a meeting link in the next 14 days."
        bool withoutLinks;
        QString symbol, title, message;
        // Order counts, because the lists are compared element by element.
        QList<Action> buttons;
    } cases[] = {
        {MeetingListEmptyState::of(Kind::calendarNotGranted),
         7,
         false,
         u"calendar.badge.exclamationmark"_s,
         u"Calendar access needed"_s,
         u"Vantory needs to read your calendar to show meetings."_s,
         {Action::requestCalendarAccess, Action::addCalendarLink}},
        {MeetingListEmptyState::of(Kind::calendarDenied),
         7,
         false,
         u"calendar.badge.exclamationmark"_s,
         u"Calendar access is off"_s,
         u"Calendar access is turned off for Vantory."_s,
         {Action::addCalendarLink, Action::refresh}},
        {MeetingListEmptyState::of(Kind::calendarRestricted),
         7,
         false,
         u"calendar.badge.exclamationmark"_s,
         u"Calendar access is restricted"_s,
         u"The desktop's calendar service is not running, so Vantory can't read your calendars. Use refresh once "
         u"it runs."_s,
         {Action::addCalendarLink, Action::refresh}},
        {MeetingListEmptyState::allHidden(1),
         7,
         false,
         u"eye.slash"_s,
         u"All meetings hidden"_s,
         u"1 meeting is hidden by you or by your filters. Change this in Settings \u203A Calendars."_s,
         {Action::settings, Action::refresh}},
        {MeetingListEmptyState::allHidden(3),
         7,
         false,
         u"eye.slash"_s,
         u"All meetings hidden"_s,
         u"3 meetings are hidden by you or by your filters. Change this in Settings \u203A Calendars."_s,
         {Action::settings, Action::refresh}},
        {MeetingListEmptyState::of(Kind::noMeetings),
         0,
         false,
         u"calendar"_s,
         u"No meetings"_s,
         u"Nothing with a meeting link today."_s,
         {Action::refresh}},
        {MeetingListEmptyState::of(Kind::noMeetings),
         -2,
         false,
         u"calendar"_s,
         u"No meetings"_s,
         u"Nothing with a meeting link today."_s,
         {Action::refresh}},
        {MeetingListEmptyState::of(Kind::noMeetings),
         1,
         false,
         u"calendar"_s,
         u"No meetings"_s,
         u"Nothing with a meeting link today or tomorrow."_s,
         {Action::refresh}},
        {MeetingListEmptyState::of(Kind::noMeetings),
         14,
         false,
         u"calendar"_s,
         u"No meetings"_s,
         u"Nothing with a meeting link in the next 14 days."_s,
         {Action::refresh}},
        {MeetingListEmptyState::of(Kind::noMeetings),
         14,
         true,
         u"calendar"_s,
         u"No meetings"_s,
         u"Nothing in the next 14 days."_s,
         {Action::refresh}},
    };
    for (const auto& c : cases) {
        // Rows have no name, so the message identifies the failing one. The rows for 0 and -2 days
        // share a message and can't be told apart by it.
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(MeetingListEmptyStateText::symbol(c.state), c.symbol);
        EXPECT_EQ(MeetingListEmptyStateText::title(c.state), c.title);
        EXPECT_EQ(MeetingListEmptyStateText::message(c.state, c.daysAhead, c.withoutLinks), c.message);
        // Buttons carry a title besides the action. The loop compares the actions alone; one title
        // is checked after it.
        QList<Action> actions;
        for (const auto& button : MeetingListEmptyStateText::buttons(c.state))
            actions << button.action;
        EXPECT_EQ(actions, c.buttons);
    }
    EXPECT_EQ(MeetingListEmptyStateText::buttons(MeetingListEmptyState::of(Kind::calendarNotGranted)).last().title,
              u"Add a calendar link\u2026"_s);
}

// A null name or email becomes a missing value, not an empty string, which is how the tests below
// reach the fallbacks from name to email to the word "Participant".
MeetingParticipant person(const char* name, Role role = Role::attendee, Status status = Status::accepted,
                          bool isUser = false, const char* email = nullptr)
{
    return MeetingParticipant(name ? std::optional(QString::fromUtf8(name)) : std::nullopt,
                              email ? std::optional(QString::fromUtf8(email)) : std::nullopt, role, status, isUser);
}

Meeting withParticipants(QList<MeetingParticipant> participants)
{
    return Meeting({.id = u"E"_s, .title = u"T"_s, .participants = std::move(participants)});
}

TEST(MeetingDetailText, ParticipantSummary)
{
    // Being the user wins over being the organizer, so Ann is marked "(you)" only. Declined and
    // tentative are added after a middle dot, while accepted, pending, delegated and unknown add
    // nothing. Without a name the email stands in, and without either the word "Participant" does.
    EXPECT_EQ(MeetingDetailText::participantSummary(withParticipants({
                  person("Ann", Role::organizer, Status::accepted, true), // the user: "(you)", not "(organizer)"
                  person("Bo", Role::organizer),
                  person("Cy", Role::attendee, Status::declined, true),
                  person("Di", Role::optional, Status::tentative),
                  person("Ed", Role::attendee, Status::pending),
                  person(nullptr, Role::attendee, Status::delegated, false, "fi@example.com"),
                  person(nullptr, Role::attendee, Status::unknown),
              })),
              u"Ann (you), Bo (organizer), Cy (you) \u00B7 declined, Di \u00B7 tentative, Ed, fi@example.com, "
              u"Participant"_s);

    QList<MeetingParticipant> ten;
    // The pointer comes from a temporary byte array that lives until the end of the statement;
    // person() copies the characters into a QString before that.
    for (int i = 1; i <= 10; ++i)
        ten << person(QStringLiteral("P%1").arg(i).toUtf8().constData());
    // Eight names are written out and the rest are counted: 10 - 8 gives "+2 more".
    EXPECT_EQ(MeetingDetailText::participantSummary(withParticipants(ten)),
              u"P1, P2, P3, P4, P5, P6, P7, P8, +2 more"_s);
    // Exactly eight is the edge: all are listed and no "+0 more" follows.
    EXPECT_EQ(MeetingDetailText::participantSummary(withParticipants(ten.mid(0, 8))),
              u"P1, P2, P3, P4, P5, P6, P7, P8"_s);
    EXPECT_EQ(MeetingDetailText::participantSummary(withParticipants({})), u""_s);
}

TEST(MeetingDetailText, NotesWithoutTheirLinkLines)
{
    const struct {
        std::optional<QString> notes;
        // Nothing left to show is nullopt, whether the notes were missing, blank or just a link.
        std::optional<QString> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {u"  \n\t "_s, std::nullopt},
        {u"Agenda: budget\nJOIN: HTTPS://ZOOM.US/J/1\n\n"_s, u"Agenda: budget"_s},
        {u"msteams:/l/meetup-join/abc"_s, std::nullopt},
        {u"Dial in\nzoommtg://zoom.us/join?confno=1\nhttp://x.example\nBring <b>slides</b> & coffee"_s,
         u"Dial in\nBring <b>slides</b> & coffee"_s},
        // Empty lines between kept lines stay.
        {u"One\n\nTwo\nhttps://x.example\n\nThree"_s, u"One\n\nTwo\n\nThree"_s},
        // CR LF is one break; other line separators split as well.
        {u"One\r\nTwo\r\nhttps://x.example\r\nThree\u2028Four"_s, u"One\nTwo\nThree\nFour"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingDetailText::inviteNotesPreview(c.notes), c.expected) << c.notes.value_or(u"-"_s).toStdString();
}

} // namespace
} // namespace vantory
