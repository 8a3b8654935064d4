/*
 * Checks how a list of meetings, the current time and a book of reminder states turn into a plan:
 * cards to show now, fall-back requests to schedule and snoozes that have lapsed. Small builders
 * place the meetings on one fixed day and fill in the usual settings, so a test spells out just
 * what it varies. Expected requests come from the scheduler itself, which ties the plan to its
 * identifiers, titles and bodies. Comparing whole plans makes a stray entry in another list fail
 * too. The final test covers the horizon, the cut-off for pending reminders, across clock changes.
 */
#include "LauncherCore/Reminders/MeetingNotificationPlanner.h"
#include "LauncherCore/Reminders/MeetingNotificationScheduler.h"
#include "SharedCore/Iso8601.h"

#include "LauncherCore/Reminders/ReminderPrinters.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
namespace Planner = MeetingNotificationPlanner;
using State = MeetingReminderState;
using Outcome = MeetingReminderOutcome;
using Plan = MeetingNotificationPlan;

const QTimeZone berlin("Europe/Berlin");

// 2025-03-04 at the given Berlin wall time.
Instant at(int hour, int minute, int second = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(hour, minute, second), berlin));
}

// Three attendees pass the minimum of 2 that plan() uses, so a meeting is eligible unless a test
// lowers the count or sets all-day.
Meeting meeting(const char* id, Instant start, Instant end, int attendees = 3, bool allDay = false)
{
    return Meeting({.id = QString::fromUtf8(id),
                    .title = u"Planning"_s,
                    .startDate = start,
                    .endDate = end,
                    .isAllDay = allDay,
                    .attendeeCount = attendees});
}

// In minutes: a meeting at 10:00 has its fire time at 09:55.
constexpr qint64 lead = 5;
// In seconds: a pending card is due for this long from the fire time, and the fall-back fires when
// it runs out.
constexpr double tolerance = 60;

// Runs the planner unredacted with the shared lead time and tolerance; by default no state is
// stored and no horizon applies.
Plan plan(const QList<Meeting>& meetings, Instant now, const MeetingReminderBook& book = {},
          std::optional<Instant> horizon = std::nullopt, qint64 minAttendees = 2)
{
    return Planner::plan(meetings, now, lead, minAttendees, false, tolerance, horizon, book);
}

Plan::Card card(const Meeting& meeting, QString key, bool returnsFromSnooze)
{
    return {meeting, std::move(key), returnsFromSnooze};
}

// A fall-back request as the scheduler builds it, firing at `fireDate`.
MeetingNotificationRequest fallback(const Meeting& meeting, Instant fireDate)
{
    // The scheduler takes an offset from the fire time, not a date. For a 10:00 start the fire
    // time is 09:55, so a fire date of 09:56 becomes 60 s and one of 10:06 becomes 660 s.
    const Instant fireTime = meeting.startDate().addSecs(-lead * 60);
    return MeetingNotificationScheduler::request(meeting, lead, false, fireTime.secondsTo(fireDate));
}

TEST(MeetingNotificationPlanner, PendingMeetings)
{
    // Starts 10:00, ends 10:30; fire time 09:55.
    const Meeting m = meeting("M-1", at(10, 0), at(10, 30));
    // The key holds the fire time, not the start, so a meeting moved to another time gets a
    // different key.
    const QString firstKey = u"in-app-meeting-M-1-"_s + QString::number(at(9, 55).secondsSince2001());
    // The bounds matter here: a card from 09:55 up to but not including 09:56, a request before
    // that and from 09:56 through the start at 10:00, and nothing from one second later. The
    // request keeps its 09:56 date even when that has passed.
    const struct {
        const char* name;
        Meeting meeting;
        Instant now;
        Plan expected;
    } cases[] = {
        {"exactly at the fire time: a card", m, at(9, 55), {{card(m, firstKey, false)}, {}, {}}},
        {"inside the tolerance: a card", m, at(9, 55, 59), {{card(m, firstKey, false)}, {}, {}}},
        {"ten minutes before the fire time: a request a tolerance after it",
         m,
         at(9, 45),
         {{}, {fallback(m, at(9, 56))}, {}}},
        {"at fire time + tolerance: the request, due already", m, at(9, 56), {{}, {fallback(m, at(9, 56))}, {}}},
        {"at the start: still the request", m, at(10, 0), {{}, {fallback(m, at(9, 56))}, {}}},
        {"under way: nothing", m, at(10, 0, 1), {}},
        {"ended: nothing, and no lapse", m, at(10, 30), {}},
        {"all-day: nothing", meeting("D", at(9, 0), at(23, 0), 3, true), at(8, 55), {}},
        {"too few attendees: nothing", meeting("Few", at(10, 0), at(10, 30), 1), at(9, 55), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plan({c.meeting}, c.now), c.expected);
    }

    // The identifier of the fall-back: lead time and the whole seconds of the fire date.
    EXPECT_EQ(plan({m}, at(9, 45)).fallbackRequests.value(0).id,
              u"meeting-M-1-5-"_s + QString::number(at(9, 56).secondsSince2001()));
    // A minimum of 0 lets a single attendee through.
    const Meeting single = meeting("One", at(10, 0), at(10, 30), 1);
    // The same attendee count yields nothing under the default minimum, as the "too few attendees"
    // case shows.
    EXPECT_EQ(plan({single}, at(9, 55), {}, std::nullopt, 0).cards.size(), 1);
}

TEST(MeetingNotificationPlanner, PresentedAndFinishedMeetingsAreDone)
{
    const Meeting m = meeting("M-1", at(10, 0), at(10, 30));
    const State states[] = {State::presented(), State::finished(Outcome::closed), State::finished(Outcome::joined)};
    // A pending meeting would give a card at 09:55 and a request at 09:45, so both empty plans
    // come from the stored state alone.
    for (const State& state : states) {
        SCOPED_TRACE(::testing::PrintToString(state));
        const MeetingReminderBook book({{m.id(), state}});
        EXPECT_EQ(plan({m}, at(9, 55), book), Plan{});
        EXPECT_EQ(plan({m}, at(9, 45), book), Plan{});
    }
}

TEST(MeetingNotificationPlanner, SnoozedMeetings)
{
    const Meeting m = meeting("S-1", at(10, 0), at(10, 30));
    const MeetingReminderBook untilFive({{m.id(), State::snoozed(at(10, 5))}});
    // A returning card has its own key prefix and carries the end of the snooze, which keeps it
    // apart from the key of the first card.
    const QString snoozeKey = u"in-app-meeting-snooze-S-1-"_s + QString::number(at(10, 5).secondsSince2001());
    // The snooze end takes the place of the fire time: 10:05 plus the tolerance of 60 s gives
    // 10:06.
    EXPECT_EQ(plan({m}, at(10, 1), untilFive), (Plan{{}, {fallback(m, at(10, 6))}, {}}));
    EXPECT_EQ(plan({m}, at(10, 1), untilFive).fallbackRequests.value(0).body, u"Started"_s);
    EXPECT_EQ(plan({m}, at(10, 5), untilFive), (Plan{{card(m, snoozeKey, true)}, {}, {}}));
    // Unlike a pending card, a returning one is not limited by the tolerance: it stays due until
    // the last second of the meeting.
    EXPECT_EQ(plan({m}, at(10, 29, 59), untilFive), (Plan{{card(m, snoozeKey, true)}, {}, {}}));
    // The end itself no longer counts as running, so the card gives way to a lapse.
    EXPECT_EQ(plan({m}, at(10, 30), untilFive), (Plan{{}, {}, {m.id()}}));

    // A snooze past the end: nothing while the meeting runs, a lapse from its end on.
    const MeetingReminderBook pastEnd({{m.id(), State::snoozed(at(10, 45))}});
    EXPECT_EQ(plan({m}, at(10, 10), pastEnd), Plan{});
    EXPECT_EQ(plan({m}, at(10, 30), pastEnd), (Plan{{}, {}, {m.id()}}));

    // Neither the horizon, the attendees nor all-day stop a snoozed reminder.
    const Meeting odd = meeting("S-2", at(10, 0), at(10, 30), 0, true);
    const MeetingReminderBook oddBook({{odd.id(), State::snoozed(at(10, 5))}});
    EXPECT_EQ(plan({odd}, at(10, 5), oddBook, at(9, 0)).cards.size(), 1);
}

TEST(MeetingNotificationPlanner, RedactedFallbacksNameNoMeeting)
{
    // Before the start, or under a minute after it, the title says a meeting is coming; from a
    // minute after the start (a snoozed reminder) that one is under way. All else stays as it was.
    const Meeting m = meeting("R-1", at(10, 0), at(10, 30));
    // The fall-back fires a tolerance after the snooze end, so each fire date in the table is this
    // instant plus 60 s: until 09:59:59 gives 10:00:59.
    const auto snoozedUntil = [&m](Instant until) { return MeetingReminderBook({{m.id(), State::snoozed(until)}}); };
    const struct {
        const char* name;
        MeetingReminderBook book;
        Instant now;
        Instant fireDate;
        const char16_t* title;
    } cases[] = {
        {"pending", {}, at(9, 45), at(9, 56), u"Upcoming meeting"},
        {"snoozed until a minute before the start", snoozedUntil(at(9, 59)), at(9, 58), at(10, 0), u"Upcoming meeting"},
        {"fires 59 s after the start", snoozedUntil(at(9, 59, 59)), at(9, 58), at(10, 0, 59), u"Upcoming meeting"},
        {"fires a minute after the start", snoozedUntil(at(10, 0)), at(9, 58), at(10, 1), u"Meeting"},
        {"snoozed into the meeting", snoozedUntil(at(10, 5)), at(10, 1), at(10, 6), u"Meeting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan redacted = Planner::plan({m}, c.now, lead, 2, true, tolerance, std::nullopt, c.book);
        MeetingNotificationRequest expected = fallback(m, c.fireDate);
        // Makes sure the helper's request carries the real title, so that swapping it below is the
        // one difference redaction may make; identifier, body and fire date must match.
        ASSERT_EQ(expected.title, u"Planning"_s);
        expected.title = QString::fromUtf16(c.title);
        EXPECT_EQ(redacted, (Plan{{}, {expected}, {}}));
    }
}

TEST(MeetingNotificationPlanner, HorizonLimitsPendingReminders)
{
    // 00:00 Berlin time on 2025-03-05.
    const Instant midnight = Planner::horizon(at(22, 0), berlin);
    // With the lead time of 300 s the fire time is midnight exactly, which is already outside the
    // horizon.
    const Meeting firesAtMidnight = meeting("Next", midnight.addSecs(300), midnight.addSecs(1800));
    // The fire time is one second before midnight and passes, although its fall-back fires 59 s
    // after midnight: the horizon is held against the fire time, not the request's date.
    const Meeting firesJustBefore = meeting("Before", midnight.addSecs(299), midnight.addSecs(1800));
    EXPECT_EQ(plan({firesAtMidnight}, at(22, 0), {}, midnight), Plan{});
    EXPECT_EQ(plan({firesJustBefore}, at(22, 0), {}, midnight).fallbackRequests.size(), 1);
    EXPECT_EQ(plan({firesAtMidnight}, at(22, 0)).fallbackRequests.size(), 1);
}

TEST(MeetingNotificationPlanner, KeepsTheInputOrder)
{
    // Fire time 09:55:30. At 09:55:45 this meeting and the one at 10:00 are 15 s and 45 s past
    // theirs, so both are inside the tolerance.
    const Meeting laterCard = meeting("B", at(10, 0, 30), at(10, 30));
    const Meeting earlierCard = meeting("A", at(10, 0), at(10, 30));
    const Meeting laterRequest = meeting("D", at(12, 0), at(12, 30));
    const Meeting earlierRequest = meeting("C", at(11, 0), at(11, 30));
    const Meeting lapsedB = meeting("F", at(8, 0), at(9, 0));
    const Meeting lapsedA = meeting("E", at(7, 0), at(8, 0));
    const MeetingReminderBook book({{u"E"_s, State::snoozed(at(9, 0))}, {u"F"_s, State::snoozed(at(9, 0))}});
    // Each kind is listed with the later meeting first, and the kinds are interleaved, so sorting
    // by time or by identifier would change the result.
    const Plan result =
        plan({laterRequest, laterCard, lapsedB, earlierRequest, earlierCard, lapsedA}, at(9, 55, 45), book);
    // The sizes are asserted because indexing a shorter list below would be out of range.
    ASSERT_EQ(result.cards.size(), 2);
    EXPECT_EQ(result.cards[0].meeting.id(), u"B"_s);
    EXPECT_EQ(result.cards[1].meeting.id(), u"A"_s);
    ASSERT_EQ(result.fallbackRequests.size(), 2);
    EXPECT_EQ(result.fallbackRequests[0].meetingID, u"D"_s);
    EXPECT_EQ(result.fallbackRequests[1].meetingID, u"C"_s);
    EXPECT_EQ(result.lapsedSnoozeMeetingIDs, (QList<QString>{u"F"_s, u"E"_s}));
}

TEST(MeetingNotificationPlanner, HorizonIsTheNextLocalMidnight)
{
    const auto utc = [](const char16_t* text) { return *Iso8601::parse(QStringView(text)); };
    // At exactly local midnight the horizon is the following one, never the current instant. The
    // offset in force at that midnight decides: Berlin's 2025-03-30 ends at 22:00 UTC, not 23:00,
    // since summer time began that morning.
    const struct {
        const char* name;
        const char* zone;
        const char16_t* now;
        const char16_t* horizon;
    } cases[] = {
        {"an ordinary day", "Europe/Berlin", u"2025-03-04T14:00:00Z", u"2025-03-04T23:00:00Z"},
        {"just after midnight", "Europe/Berlin", u"2025-03-03T23:00:00Z", u"2025-03-04T23:00:00Z"},
        {"just before midnight", "Europe/Berlin", u"2025-03-04T22:59:59Z", u"2025-03-04T23:00:00Z"},
        {"a day of 23 hours", "Europe/Berlin", u"2025-03-30T08:00:00Z", u"2025-03-30T22:00:00Z"},
        {"a day of 25 hours", "America/New_York", u"2025-11-02T12:00:00Z", u"2025-11-03T05:00:00Z"},
        // The clocks went from 23:59:59 to 01:00 on 2018-11-04: that day began at 01:00.
        {"a day without a midnight", "America/Sao_Paulo", u"2018-11-03T12:00:00Z", u"2018-11-04T03:00:00Z"},
        // 2011-12-30 was skipped: the start of the 29th plus 24 hours.
        {"the next date does not exist", "Pacific/Apia", u"2011-12-29T12:00:00Z", u"2011-12-30T10:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTimeZone zone(c.zone);
        // A zone the system's time zone data lacks would be invalid; stopping here keeps that
        // apart from a wrong horizon.
        ASSERT_TRUE(zone.isValid());
        EXPECT_EQ(Iso8601::format(Planner::horizon(utc(c.now), zone)), QString::fromUtf16(c.horizon));
    }
}

} // namespace
} // namespace vantory
