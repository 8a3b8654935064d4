/*
 * Checks which meeting gets joined automatically. Meetings are built relative to one fixed moment
 * from a Shape whose defaults describe a meeting fit to join, so a case names just the fields that
 * differ. The first test asks about single meetings; the later ones let decide pick among several,
 * consult the reminder book and account for merged copies. A decision holds the chosen meeting, if
 * there is one, and the IDs of the meetings considered.
 */
#include "LauncherCore/Reminders/AutoJoinPolicy.h"
#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using State = MeetingReminderState;
using Outcome = MeetingReminderOutcome;
using Status = MeetingParticipant::Status;

// The policy takes the current time as an argument, so this constant replaces the clock and the
// edge cases stay exact to the millisecond.
const Instant now = *Iso8601::parse(u"2025-03-04T10:02:00Z");

struct Shape {
    QString id = u"M"_s;
    // A negative value puts the start in the future: 10'000 means 10:01:50 against the 10:02:00 of
    // now, and -1'000 means 10:02:01.
    qint64 startedMSecsAgo = 10'000;
    std::optional<QString> link = u"https://meet.google.com/abc-defg-hij"_s;
    bool allDay = false;
    // When set, the user is added as a second participant with this answer. When empty, the
    // organizer is the sole participant and the meeting holds no answer from the user.
    std::optional<Status> myStatus{};
};

Meeting meeting(const Shape& shape)
{
    QList<MeetingParticipant> participants{
        {u"Organizer"_s, u"boss@example.com"_s, MeetingParticipant::Role::organizer, Status::accepted, false}};
    if (shape.myStatus)
        participants.append({u"Me"_s, u"me@example.com"_s, MeetingParticipant::Role::attendee, *shape.myStatus, true});
    const Instant start = now.addMSecs(-shape.startedMSecsAgo);
    return Meeting({.id = shape.id,
                    .title = u"Sync"_s,
                    .startDate = start,
                    .endDate = start.addSecs(1800),
                    .url = shape.link ? Url::parse(*shape.link) : std::nullopt,
                    .isAllDay = shape.allDay,
                    .participants = participants});
}

TEST(AutoJoinPolicy, FitToJoin)
{
    // The default window includes the start and excludes its end: 0 and 119.9 seconds fit, 120
    // does not. The link must be http or https, in any letter case, and lead to a known platform,
    // so a zoommtg link fails although it names the same service. Of the answers tried, only
    // declined rules a meeting out. The check after the loop shows that 150 seconds fits once the
    // window is widened to 180.
    const struct {
        const char* name;
        Shape shape;
        bool fit;
    } cases[] = {
        {"started ten seconds ago", {}, true},
        {"at the start", {.startedMSecsAgo = 0}, true},
        {"119.9 seconds after the start", {.startedMSecsAgo = 119'900}, true},
        {"120 seconds after the start", {.startedMSecsAgo = 120'000}, false},
        {"one second before the start", {.startedMSecsAgo = -1'000}, false},
        {"no link", {.link = std::nullopt}, false},
        {"all-day", {.allDay = true}, false},
        {"scheme in capitals", {.link = u"HTTPS://zoom.us/j/123"_s}, true},
        {"plain http", {.link = u"http://zoom.us/j/123"_s}, true},
        {"a native deep link", {.link = u"zoommtg://zoom.us/join?confno=123"_s}, false},
        {"an unknown platform", {.link = u"https://example.com/meeting"_s}, false},
        {"declined", {.myStatus = Status::declined}, false},
        {"not answered", {.myStatus = Status::pending}, true},
        {"tentative", {.myStatus = Status::tentative}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutoJoinPolicy::shouldJoin(meeting(c.shape), now), c.fit);
    }
    // A custom window.
    EXPECT_TRUE(AutoJoinPolicy::shouldJoin(meeting({.startedMSecsAgo = 150'000}), now, 180));
}

TEST(AutoJoinPolicy, DecideChoosesTheLatestStartAndConsidersEveryEligibleMeeting)
{
    // unfit has the latest start but no link, so it neither wins nor appears among the considered
    // IDs. newer is chosen, and older is still reported as considered although it is not the one
    // joined.
    const Meeting older = meeting({.id = u"older"_s, .startedMSecsAgo = 60'000});
    const Meeting newer = meeting({.id = u"newer"_s, .startedMSecsAgo = 10'000});
    const Meeting unfit = meeting({.id = u"unfit"_s, .startedMSecsAgo = 5'000, .link = std::nullopt});
    EXPECT_EQ(AutoJoinPolicy::decide({older, unfit, newer}, now, {}),
              (AutoJoinDecision{newer, {u"older"_s, u"newer"_s}}));

    // Equal starts: the first in input order.
    const Meeting first = meeting({.id = u"first"_s});
    const Meeting second = meeting({.id = u"second"_s});
    EXPECT_EQ(AutoJoinPolicy::decide({first, second}, now, {}), (AutoJoinDecision{first, {u"first"_s, u"second"_s}}));

    // With nothing eligible the decision equals a default-constructed one, the same as for an
    // empty input.
    EXPECT_EQ(AutoJoinPolicy::decide({unfit}, now, {}), AutoJoinDecision{});
    EXPECT_EQ(AutoJoinPolicy::decide({}, now, {}), AutoJoinDecision{});
}

TEST(AutoJoinPolicy, DecideRespectsTheReminderBook)
{
    const Meeting m = meeting({});
    const struct {
        const char* name;
        // The first argument maps meeting IDs to reminder states, the second lists IDs already
        // considered. Joining by hand or automatically and opening the detail rule the meeting
        // out; a card that is showing, snoozed, closed or expired does not.
        MeetingReminderBook book;
        bool joins;
    } cases[] = {
        {"pending", {}, true},
        {"card on screen", MeetingReminderBook({{u"M"_s, State::presented()}}), true},
        {"snoozed", MeetingReminderBook({{u"M"_s, State::snoozed(now.addSecs(60))}}), true},
        {"card closed", MeetingReminderBook({{u"M"_s, State::finished(Outcome::closed)}}), true},
        {"card expired", MeetingReminderBook({{u"M"_s, State::finished(Outcome::expired)}}), true},
        {"joined by hand", MeetingReminderBook({{u"M"_s, State::finished(Outcome::joined)}}), false},
        {"joined automatically", MeetingReminderBook({{u"M"_s, State::finished(Outcome::autoJoined)}}), false},
        {"detail opened", MeetingReminderBook({{u"M"_s, State::finished(Outcome::openedDetail)}}), false},
        {"already considered", MeetingReminderBook({}, {u"M"_s}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AutoJoinDecision decision = AutoJoinPolicy::decide({m}, now, c.book);
        EXPECT_EQ(decision.meeting.has_value(), c.joins);
        // A meeting held back by the book is missing from the considered IDs as well, not just
        // from the choice.
        EXPECT_EQ(decision.consideredMeetingIDs, c.joins ? QList<QString>{u"M"_s} : QList<QString>{});
    }
}

// A meeting held by two calendars is one meeting whichever copy shows: a copy joined or considered
// alone, while its twin's calendar was not read, keeps the merged meeting from being joined again,
// and the merged meeting's decision covers its copies.
TEST(AutoJoinPolicy, DecideTakesTheMergedCopiesForTheSameMeeting)
{
    Meeting merged = meeting({.id = u"work/M"_s});
    // The copies go in as L, K, but the expected IDs below read work/M, then K, then L: the
    // meeting's own ID comes first and the copies do not keep the order given here.
    merged.setMergedCopyIDs({u"ics:L:M"_s, u"ics:K:M"_s});
    const struct {
        const char* name;
        // These books name a copy's ID and not work/M, so a refusal proves that the copies are
        // looked up. A closed card on a copy is no obstacle, just as for the meeting's own ID.
        MeetingReminderBook book;
        bool joins;
    } cases[] = {
        {"no copy seen before", {}, true},
        {"a copy considered alone", MeetingReminderBook({}, {u"ics:L:M"_s}), false},
        {"a copy joined alone", MeetingReminderBook({{u"ics:K:M"_s, State::finished(Outcome::joined)}}), false},
        {"a copy's card closed", MeetingReminderBook({{u"ics:K:M"_s, State::finished(Outcome::closed)}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AutoJoinDecision decision = AutoJoinPolicy::decide({merged}, now, c.book);
        EXPECT_EQ(decision.meeting.has_value(), c.joins);
        EXPECT_EQ(decision.consideredMeetingIDs,
                  c.joins ? (QList<QString>{u"work/M"_s, u"ics:K:M"_s, u"ics:L:M"_s}) : QList<QString>{});
    }
}

} // namespace
} // namespace vantory
