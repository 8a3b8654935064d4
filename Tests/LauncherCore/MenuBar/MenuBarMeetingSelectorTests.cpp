/*
 * Covers which meeting the menu bar shows, which one can be joined, and how the join pill looks.
 * The selector works on a list, an instant and thresholds: a joinable meeting takes precedence,
 * then one that has just started, then the next one within the menu-bar lead. A separate choice
 * for joining also reaches further ahead, to linked meetings later the same day. The pill then
 * combines the selection, an on/off setting and the recorded reminder outcome into hidden, join or
 * joined.
 */
#include "LauncherCore/MenuBar/MenuBarMeetingSelector.h"
#include "LauncherCore/MenuBar/MenuBarJoinPill.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
namespace Selector = MenuBarMeetingSelector;

const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");
const MeetingPhaseThresholds standard = MeetingPhaseThresholds::standard;

// 2025-03-04 (or `day` days later) at the given Berlin wall time.
Instant at(int hour, int minute, int second = 0, int day = 0)
{
    // A negative day reaches back: at(23, 50, 0, -1) is 23:50 on 3 March.
    return Instant::fromDateTime(QDateTime(QDate(2025, 3, 4).addDays(day), QTime(hour, minute, second), berlin));
}

// Every linked meeting gets the same link, because only the presence of a link matters in these
// tests.
Meeting meeting(const char* id, Instant start, qint64 minutes = 30, bool withLink = true, const char* title = "Sync")
{
    return Meeting({.id = QString::fromUtf8(id),
                    .title = QString::fromUtf8(title),
                    .startDate = start,
                    .endDate = start.addSecs(minutes * 60),
                    .url = withLink ? Url::parse(u"https://meet.google.com/abc-defg-hij") : std::nullopt});
}

// Turns no meeting into no identifier, so that an empty result can be compared with the expected
// value like any other, without dereferencing it.
std::optional<QString> idOf(const std::optional<Meeting>& meeting)
{
    return meeting ? std::optional(meeting->id()) : std::nullopt;
}

TEST(MenuBarMeetingSelector, Selection)
{
    const Instant now = at(14, 0);
    // The seconds sit right at the standard limits. A join lead of 600 and a menu-bar lead of 3600
    // still count, 3601 does not. The five-minute meeting that started 599 seconds ago is current
    // for one more second, as its end at 300 plus a grace of 300 gives 600. Identifiers compare
    // character by character and not as numbers, so "m-10" comes before "m-2".
    const struct {
        const char* name;
        QList<Meeting> meetings;
        std::optional<QString> selected; // selectedMeeting
        std::optional<QString> joinable; // joinableMeeting, and the selection when present
    } cases[] = {
        {"empty list", {}, std::nullopt, std::nullopt},
        {"exactly the join lead", {meeting("in10", now.addSecs(600))}, u"in10"_s, u"in10"_s},
        {"exactly the menu-bar lead", {meeting("in60", now.addSecs(3600))}, u"in60"_s, std::nullopt},
        {"beyond the menu-bar lead", {meeting("later", now.addSecs(3601))}, std::nullopt, std::nullopt},
        {"imminent without a link", {meeting("bare", now.addSecs(300), 30, false)}, u"bare"_s, std::nullopt},
        {"just started beats a sooner start in either order",
         {meeting("soon", now.addSecs(300), 30, false), meeting("started", now.addSecs(-120), 30, false)},
         u"started"_s,
         std::nullopt},
        {"just started beats a sooner start, reversed",
         {meeting("started", now.addSecs(-120), 30, false), meeting("soon", now.addSecs(300), 30, false)},
         u"started"_s,
         std::nullopt},
        {"a joinable meeting beats a just-started one without a link",
         {meeting("started", now.addSecs(-120), 30, false), meeting("soon", now.addSecs(300))},
         u"started"_s,
         u"soon"_s},
        {"the first imminent in time order",
         {meeting("b", now.addSecs(500)), meeting("a", now.addSecs(200))},
         u"a"_s,
         u"a"_s},
        {"equal starts: title case-insensitively",
         {meeting("1", now.addSecs(-60), 30, true, "Beta"), meeting("2", now.addSecs(-60), 30, true, "alpha")},
         u"2"_s,
         u"2"_s},
        {"equal starts and titles: the smaller identifier",
         {meeting("m-2", now.addSecs(-60)), meeting("m-10", now.addSecs(-60))},
         u"m-10"_s,
         u"m-10"_s},
        {"in progress past the visibility window",
         {meeting("long", now.addSecs(-16 * 60), 60)},
         std::nullopt,
         std::nullopt},
        {"ended", {meeting("over", now.addSecs(-3600), 30)}, std::nullopt, std::nullopt},
        {"a short meeting just started until its end grace runs out",
         {meeting("short", now.addSecs(-9 * 60 - 59), 5)},
         u"short"_s,
         u"short"_s},
        {"a short meeting past its end grace",
         {meeting("short", now.addSecs(-10 * 60), 5)},
         std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idOf(Selector::selectedMeeting(c.meetings, now, standard)), c.selected);
        EXPECT_EQ(idOf(Selector::joinableMeeting(c.meetings, now, standard)), c.joinable);
        const std::optional<MenuBarSelection> selection = Selector::selection(c.meetings, now, standard);
        // A joinable meeting displaces the selected one. With a meeting without a link just
        // started and a linked one due in five minutes, selectedMeeting gives "started", but the
        // menu bar shows "soon".
        const std::optional<QString> shown = c.joinable ? c.joinable : c.selected;
        EXPECT_EQ(selection ? std::optional(selection->meeting.id()) : std::nullopt, shown);
        if (selection) {
            // The flag has to agree with joinableMeeting, since the pill relies on it and does not
            // look at the link or the time again.
            EXPECT_EQ(selection->isJoinable, c.joinable.has_value());
        }
    }
}

TEST(MenuBarMeetingSelector, CanJoinOnlyWithALinkInTheJoinWindow)
{
    // Walks the join window second by second at both ends: it opens exactly 600 seconds before the
    // start and is closed again exactly 900 seconds after it. A minute before the start is well
    // inside, yet without a link the answer stays no.
    const Instant now = at(14, 0);
    EXPECT_TRUE(Selector::canJoin(meeting("a", now.addSecs(600)), now, standard));
    EXPECT_FALSE(Selector::canJoin(meeting("a", now.addSecs(601)), now, standard));
    EXPECT_FALSE(Selector::canJoin(meeting("a", now.addSecs(60), 30, false), now, standard));
    EXPECT_TRUE(Selector::canJoin(meeting("a", now.addSecs(-899)), now, standard));
    EXPECT_FALSE(Selector::canJoin(meeting("a", now.addSecs(-900)), now, standard));
}

TEST(MenuBarMeetingSelector, MeetingToJoin)
{
    // A meeting inside its join window comes first, then the next linked one later on the same
    // day, however many hours away. The day limit holds for both: the meeting from 23:50 the day
    // before is only twelve minutes old at 0:02 and still in its join window, but it started on
    // another date. The one running since 13:30 has a link too, yet at 14:00 its window of 15
    // minutes is over.
    const struct {
        const char* name;
        QList<Meeting> meetings;
        Instant now;
        QTimeZone zone;
        std::optional<QString> expected;
    } cases[] = {
        {"nothing", {}, at(14, 0), berlin, std::nullopt},
        {"a linked meeting later today", {meeting("five", at(17, 0))}, at(14, 0), berlin, u"five"_s},
        {"a joinable meeting that already started comes first",
         {meeting("five", at(17, 0)), meeting("started", at(13, 55))},
         at(14, 0),
         berlin,
         u"started"_s},
        {"skips a later meeting without a link",
         {meeting("bare", at(15, 0), 30, false), meeting("four", at(16, 0)), meeting("five", at(17, 0))},
         at(14, 0),
         berlin,
         u"four"_s},
        {"a meeting past its join window is not offered",
         {meeting("running", at(13, 30), 60), meeting("five", at(17, 0))},
         at(14, 0),
         berlin,
         u"five"_s},
        {"only a meeting past its join window", {meeting("running", at(13, 30), 60)}, at(14, 0), berlin, std::nullopt},
        {"just started yesterday is not offered today",
         {meeting("late", at(23, 50, 0, -1), 30)},
         at(0, 2),
         berlin,
         std::nullopt},
        {"tomorrow is not offered", {meeting("tomorrow", at(9, 0, 0, 1))}, at(14, 0), berlin, std::nullopt},
        // 23:30 in New York is 05:30 the next morning in Berlin.
        {"today is judged in the given zone",
         {meeting("evening", Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(23, 30), newYork)))},
         at(14, 0),
         newYork,
         u"evening"_s},
        {"the same meeting on another day in Berlin",
         {meeting("evening", Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(23, 30), newYork)))},
         at(14, 0),
         berlin,
         std::nullopt},
    };
    // The zone decides what today means, not the instant: 14:00 in Berlin is 8:00 in New York on
    // the same date, so the two "evening" rows differ only in the zone passed in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idOf(Selector::meetingToJoin(c.meetings, c.now, c.zone, standard)), c.expected);
    }
}

TEST(MenuBarJoinPill, FollowsTheSelectionAndTheReminderBook)
{
    const Meeting linked = meeting("m", at(14, 5));
    // The flag is set by hand, so the start time of the meeting plays no part in the pill tests.
    const MenuBarSelection joinable{linked, true};
    const MenuBarSelection notJoinable{linked, false};
    using Outcome = MeetingReminderOutcome;
    // The key must equal the identifier of the linked meeting, otherwise the pill would not find
    // the state and every row would look like the one without a state.
    const auto bookWith = [](std::optional<MeetingReminderState> state) {
        return state ? MeetingReminderBook({{u"m"_s, *state}}) : MeetingReminderBook();
    };

    // Only the two joined outcomes, by hand or automatic, change the pill to joined. Closing the
    // reminder or opening the detail leaves the join offer standing, because the user has not
    // joined yet. Being disabled or not joinable hides the pill before any outcome counts, as the
    // row "disabled although joined" shows.
    const struct {
        const char* name;
        std::optional<MenuBarSelection> selection;
        bool enabled;
        std::optional<MeetingReminderState> state;
        MenuBarJoinPill expected;
    } cases[] = {
        {"no selection", std::nullopt, true, std::nullopt, MenuBarJoinPill::hidden()},
        {"not joinable", notJoinable, true, std::nullopt, MenuBarJoinPill::hidden()},
        {"disabled", joinable, false, std::nullopt, MenuBarJoinPill::hidden()},
        {"disabled although joined", joinable, false, MeetingReminderState::finished(Outcome::joined),
         MenuBarJoinPill::hidden()},
        {"no state", joinable, true, std::nullopt, MenuBarJoinPill::join(u"m"_s)},
        {"presented", joinable, true, MeetingReminderState::presented(), MenuBarJoinPill::join(u"m"_s)},
        {"opened detail", joinable, true, MeetingReminderState::finished(Outcome::openedDetail),
         MenuBarJoinPill::join(u"m"_s)},
        {"closed", joinable, true, MeetingReminderState::finished(Outcome::closed), MenuBarJoinPill::join(u"m"_s)},
        {"joined", joinable, true, MeetingReminderState::finished(Outcome::joined), MenuBarJoinPill::joined(u"m"_s)},
        {"joined automatically", joinable, true, MeetingReminderState::finished(Outcome::autoJoined),
         MenuBarJoinPill::joined(u"m"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(MenuBarJoinPill(c.selection, c.enabled, bookWith(c.state)) == c.expected);
    }

    // Visibility, meeting identifier and label all follow from the kind of pill, so a hidden one
    // carries no identifier and no label.
    const struct {
        MenuBarJoinPill pill;
        bool visible;
        std::optional<QString> meetingID;
        QString label;
    } derived[] = {
        {MenuBarJoinPill::join(u"m"_s), true, u"m"_s, u"Join"_s},
        {MenuBarJoinPill::joined(u"m"_s), true, u"m"_s, u"Joined"_s},
        {MenuBarJoinPill::hidden(), false, std::nullopt, QString()},
    };
    for (const auto& c : derived) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(c.pill.isVisible(), c.visible);
        EXPECT_EQ(c.pill.meetingID(), c.meetingID);
        EXPECT_EQ(c.pill.label(), c.label);
    }
    // The identifier is part of the comparison. If it were not, the first table would accept a
    // pill that points to the wrong meeting.
    EXPECT_FALSE(MenuBarJoinPill::join(u"a"_s) == MenuBarJoinPill::join(u"b"_s));
}

} // namespace
} // namespace vantory
