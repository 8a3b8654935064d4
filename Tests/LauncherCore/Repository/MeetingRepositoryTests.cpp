/*
 * Checks how a meeting repository turns a provider's meetings and the user's settings into a
 * snapshot: today split into upcoming and past, sections for other days, the next meeting and a
 * count of hidden ones. A test fills the fake provider and the fixture's settings, asks for a
 * snapshot at a fixed instant and compares ids or "title: ids" strings. Two time zones matter: the
 * calendar zone given to the repository, in which all-day events were written, and the display
 * zone in the settings, which decides where a day begins. The fake also records what it was asked,
 * so the fetch itself can be checked.
 */
#include "LauncherCore/Repository/MeetingRepository.h"
#include "LauncherCore/Repository/MeetingSnapshotBuilder.h"

#include "FakeCalendarProvider.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDate>
#include <QLocale>
#include <QTime>

namespace vantory {
namespace {

using test::FakeCalendarProvider;

// On the March 2025 dates used below, Berlin is six hours ahead of New York, so the first six
// hours of a Berlin day still belong to the day before in New York.
const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");
const QTimeZone santiago("America/Santiago");

// The hour is wall-clock time in the zone, so the same arguments give different instants: 10:00 on
// the Tuesday in New York is 16:00 in Berlin.
Instant at(const QTimeZone& zone, QDate day, int hour, int minute = 0)
{
    return Instant::fromDateTime(QDateTime(day, QTime(hour, minute), zone));
}

// Tuesday 2025-03-04 in Berlin.
const QDate tuesday(2025, 3, 4);
// The offset moves the date and not the instant by 24 hours, and may be negative: berlinAt(-1, 23,
// 30) is Monday 2025-03-03 at 23:30.
Instant berlinAt(int dayOffset, int hour, int minute = 0)
{
    return at(berlin, tuesday.addDays(dayOffset), hour, minute);
}

// The title is the id, so meetings with the same start sort by their ids, and an ignored-title
// pattern is matched against the id text. The meeting carries a link; a test about linkless
// meetings has to remove it.
Meeting meeting(const char* id, Instant start, Instant end, const char* calendar = "work")
{
    return Meeting({.id = QString::fromUtf8(id),
                    .title = QString::fromUtf8(id),
                    .startDate = start,
                    .endDate = end,
                    .url = Url::parse(u"https://zoom.us/j/1"),
                    .platform = MeetingPlatform::zoom,
                    .calendarIdentifier = QString::fromUtf8(calendar)});
}

// Builds a new meeting from an altered copy of the fields. The change is a plain function pointer,
// so a lambda passed here cannot capture anything.
Meeting changed(Meeting m, void (*change)(Meeting::Fields&))
{
    Meeting::Fields f = m.fields();
    change(f);
    return Meeting(f);
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// membership.
QStringList ids(const QList<Meeting>& meetings)
{
    QStringList out;
    for (const Meeting& m : meetings)
        out.append(m.id());
    return out;
}

// "title: ids" per section.
QStringList sections(const QList<MeetingSection>& list)
{
    QStringList out;
    for (const MeetingSection& s : list)
        out.append(s.title + ": " + ids(s.meetings).join(','));
    return out;
}

// Section titles contain dates written in the default locale, such as "Mar 3, 2025", so the locale
// is pinned to US English for the length of a test and put back afterwards. A test starts with a
// window of today only, in Berlin.
class MeetingRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to be read before the next line replaces the default, or TearDown would restore the
        // test's own locale.
        previousLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        settings.daysBack = 0;
        settings.daysAhead = 0;
        settings.timeZone = berlin;
    }
    void TearDown() override { QLocale::setDefault(previousLocale_); }

    // Makes a new repository on each call but shares the provider, so nothing held in a repository
    // carries over between two snapshots, while the recorded fetches do. The calendar argument is
    // the zone the repository takes the store's days to be in; the display zone comes from the
    // settings. Blocks until the coroutine has finished.
    MeetingSnapshot snapshot(Instant now, const QTimeZone& calendar = berlin)
    {
        MeetingRepository repository(provider, calendar);
        return QCoro::waitFor(repository.snapshot(now, settings));
    }

    std::shared_ptr<FakeCalendarProvider> provider = std::make_shared<FakeCalendarProvider>();
    LauncherSettings settings;

private:
    QLocale previousLocale_;
};

// When the display zone differs from the calendar zone, the fetch reaches two days further each
// way, with the look-back capped at 14: 13 back and 7 ahead become 14 and 9, and 0 and 0 become 2
// and 2. In the expected values the days ahead come first, then the days back.
TEST_F(MeetingRepositoryTest, FetchWidensUnderAZoneShiftAndAsksMoreWhenMerging)
{
    using Fetch = FakeCalendarProvider::Fetch;
    const struct {
        const char* name;
        QTimeZone display;
        qint64 daysBack;
        qint64 daysAhead;
        bool merge;
        Fetch expected;
    } cases[] = {
        {"same zone", berlin, 13, 7, false, {7, 13, false, true, false, {"work"}}},
        {"zone shift", newYork, 13, 7, false, {9, 14, false, true, false, {"work"}}},
        {"zone shift at the look-back maximum", newYork, 14, 0, false, {2, 14, false, true, false, {"work"}}},
        {"zone shift from nothing back", newYork, 0, 0, false, {2, 2, false, true, false, {"work"}}},
        {"merging asks for linkless and maybe copies", berlin, 1, 7, true, {7, 1, true, true, false, {"work"}}},
    };
    for (const auto& c : cases) {
        // The provider lives through all the cases, so without this the count of one fetch below
        // would fail from the second case on.
        provider->fetches.clear();
        settings.timeZone = c.display;
        settings.daysBack = c.daysBack;
        settings.daysAhead = c.daysAhead;
        settings.mergeDuplicateEvents = c.merge;
        // The merging case turns maybe events off, so the true it expects in the fetch can come
        // only from merging and not from the setting.
        settings.includeMaybeEvents = !c.merge;
        settings.allowedCalendarIDs = {"work"};
        // The snapshot is dropped; only the fetch it caused is looked at.
        snapshot(berlinAt(0, 12));
        ASSERT_EQ(provider->fetches.size(), 1) << c.name;
        const Fetch& f = provider->fetches.first();
        EXPECT_EQ(f.daysAhead, c.expected.daysAhead) << c.name;
        EXPECT_EQ(f.daysBack, c.expected.daysBack) << c.name;
        EXPECT_EQ(f.includeEventsWithoutLinks, c.expected.includeEventsWithoutLinks) << c.name;
        EXPECT_EQ(f.includeMaybeEvents, c.expected.includeMaybeEvents) << c.name;
        EXPECT_EQ(f.includeAllDayEvents, c.expected.includeAllDayEvents) << c.name;
        EXPECT_EQ(f.allowedCalendarIDs, c.expected.allowedCalendarIDs) << c.name;
    }
}

// The snapshot says which calendars its fetch read: what a reader of the snapshot needs to tell a
// meeting that went from one whose calendar was skipped.
TEST_F(MeetingRepositoryTest, TheSnapshotCarriesTheCalendarsItsFetchRead)
{
    provider->meetings = {meeting("work/a-1", berlinAt(0, 13), berlinAt(0, 14))};
    // Coverage is passed on as it is and does not filter: the meeting is shown even when the
    // provider says it read nothing.
    for (const CalendarReadCoverage& coverage :
         {CalendarReadCoverage::nothing(), CalendarReadCoverage{{"work"}, false}, CalendarReadCoverage::everything()}) {
        provider->coverage = coverage;
        const MeetingSnapshot made = snapshot(berlinAt(0, 12));
        EXPECT_EQ(made.calendarCoverage, coverage);
        EXPECT_EQ(ids(made.todayUpcoming), QStringList{"work/a-1"});
    }
    EXPECT_EQ(MeetingSnapshot::empty().calendarCoverage, CalendarReadCoverage::nothing());
}

// The meetings a provider has in hand make the snapshot a fetch of them would make, asked for
// with the fetch's arguments; nothing in it was read now, so it proves no meeting gone and has no
// time of reading. A provider that cannot tell gives none.
TEST_F(MeetingRepositoryTest, TheSnapshotInHandIsMadeAsAFetchedOneAndProvesNothingGone)
{
    // Seen at noon, one meeting is still to come today, one is tomorrow and one ended this
    // morning, so the comparison below spans different parts of the snapshot.
    const QList<Meeting> held{meeting("work/a-1", berlinAt(0, 13), berlinAt(0, 14)),
                              meeting("work/b-1", berlinAt(1, 9), berlinAt(1, 10)),
                              meeting("home/c-1", berlinAt(0, 7), berlinAt(0, 8), "home")};
    const struct {
        const char* name;
        QTimeZone display;
        bool merge;
    } cases[] = {{"same zone", berlin, false}, {"zone shift", newYork, false}, {"merging", berlin, true}};
    settings.daysAhead = 1;
    provider->meetings = held;
    provider->coverage = CalendarReadCoverage::everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.timeZone = c.display;
        settings.mergeDuplicateEvents = c.merge;
        provider->fetches.clear();
        provider->inHandAsks.clear();
        // The end of the loop body empties this, so it is filled again for each case.
        provider->inHand = held;
        MeetingRepository repository(provider, berlin);
        MeetingSnapshot fetched = QCoro::waitFor(repository.snapshot(berlinAt(0, 12), settings));
        const std::optional<MeetingSnapshot> inHand =
            QCoro::waitFor(repository.snapshotInHand(berlinAt(0, 12), settings));
        ASSERT_TRUE(inHand);
        EXPECT_EQ(inHand->calendarCoverage, CalendarReadCoverage::nothing());
        EXPECT_EQ(fetched.calendarsReadAt, berlinAt(0, 12));
        EXPECT_EQ(inHand->calendarsReadAt, std::nullopt) << "the meetings in hand count as read";
        // Coverage and the time of reading are the two fields meant to differ. Setting them to the
        // in-hand values lets one comparison cover all the rest.
        fetched.calendarCoverage = CalendarReadCoverage::nothing();
        fetched.calendarsReadAt.reset();
        EXPECT_EQ(*inHand, fetched);
        // The single fetch is the one made by the ordinary snapshot above; asking for the meetings
        // in hand must not add another.
        EXPECT_EQ(provider->fetches.size(), 1) << "the snapshot in hand fetched";
        ASSERT_EQ(provider->inHandAsks.size(), 1);
        EXPECT_EQ(provider->inHandAsks.first(), provider->fetches.first());

        // No meetings in hand gives no snapshot at all, which differs from an empty list, where
        // the answer would be a snapshot without meetings.
        provider->inHand = std::nullopt;
        EXPECT_EQ(QCoro::waitFor(repository.snapshotInHand(berlinAt(0, 12), settings)), std::nullopt);
    }
}

// The window runs from Tuesday 00:00 up to but not including Wednesday 00:00. A meeting that ends
// at the first instant or starts at the last one is out, while one that merely overlaps, such as
// 23:30 to 00:30, is in.
TEST_F(MeetingRepositoryTest, WindowIsTodayWithEndExclusiveEdges)
{
    provider->meetings = {
        meeting("endsAtWindowStart", berlinAt(-1, 23), berlinAt(0, 0)),
        meeting("crossesMidnight", berlinAt(-1, 23, 30), berlinAt(0, 0, 30)),
        meeting("lateToday", berlinAt(0, 23, 30), berlinAt(1, 0, 30)),
        meeting("startsAtWindowEnd", berlinAt(1, 0), berlinAt(1, 1)),
        meeting("yesterday", berlinAt(-1, 10), berlinAt(-1, 11)),
    };
    MeetingSnapshot s = snapshot(berlinAt(0, 12));
    EXPECT_EQ(ids(s.todayUpcoming), QStringList{"lateToday"});
    EXPECT_TRUE(s.todayPast.isEmpty());
    // A meeting running into today belongs to the day it starts on.
    EXPECT_EQ(sections(s.scheduleSections), QStringList{"Mar 3, 2025: crossesMidnight"});
    // The section's date is the start of its day, here Monday 00:00, although the window itself
    // begins on Tuesday.
    EXPECT_EQ(s.scheduleSections.first().date, berlinAt(-1, 0));

    // One day more each way makes the window Monday 00:00 to Friday-free Thursday 00:00, so both
    // edge meetings and "yesterday" now come in. "lateToday" is missing from the sections because
    // today's meetings are listed apart from them.
    settings.daysBack = 1;
    settings.daysAhead = 1;
    s = snapshot(berlinAt(0, 12));
    EXPECT_EQ(sections(s.scheduleSections), (QStringList{"Mar 3, 2025: yesterday,endsAtWindowStart,crossesMidnight",
                                                         "Mar 5, 2025: startsAtWindowEnd"}));
}

TEST_F(MeetingRepositoryTest, AllDayMeetingsKeepTheirDateUnderAZoneShift)
{
    // The system store wrote the all-day events at midnight Berlin; the user looks at New York.
    settings.timeZone = newYork;
    settings.includeAllDayEvents = true;
    settings.daysAhead = 1;
    // Runs from midnight to midnight in Berlin, which is 18:00 to 18:00 in New York. Left unmoved,
    // "allDayToday" would start on Monday there, and "allDayAfterWindow" would start on Wednesday
    // at 18:00, inside the window.
    auto allDay = [](const char* id, int dayOffset) {
        Meeting::Fields f = meeting(id, berlinAt(dayOffset, 0), berlinAt(dayOffset + 1, 0)).fields();
        f.isAllDay = true;
        return Meeting(f);
    };
    const Meeting today = allDay("allDayToday", 0);
    provider->meetings = {
        today,
        allDay("allDayTomorrow", 1),
        allDay("allDayAfterWindow", 2),
        // A timed meeting is not moved: 00:30 Berlin is 18:30 the day before in New York.
        meeting("timed", berlinAt(1, 0, 30), berlinAt(1, 1)),
    };
    // 10:00 in New York, ten hours after the moved start of "allDayToday". That is why it counts
    // as past below, although its day is not over.
    const Instant now = at(newYork, tuesday, 10);
    const MeetingSnapshot s = snapshot(now);

    EXPECT_EQ(ids(s.todayPast), QStringList{"allDayToday"});
    EXPECT_EQ(ids(s.todayUpcoming), QStringList{"timed"});
    EXPECT_EQ(sections(s.scheduleSections), QStringList{"Mar 5, 2025: allDayTomorrow"});
    EXPECT_EQ(s.scheduleSections.first().date, at(newYork, tuesday.addDays(1), 0));
    // Only membership moves: the meeting keeps the dates the store gave.
    EXPECT_EQ(s.todayPast.first(), today);
}

TEST_F(MeetingRepositoryTest, ADayThatStartsAtOneInTheMorning)
{
    // Chile moves its clocks from 00:00 to 01:00 on 2024-09-08: that day starts at 04:00 UTC.
    const QDate gapDay(2024, 9, 8);
    // Times are given in UTC because local time around the gap is awkward: 03:59 UTC is 23:59 on 7
    // September, and 04:00 UTC is already 01:00 on the 8th.
    auto utc = [](int day, int hour, int minute = 0) {
        return Instant::fromDateTime(QDateTime(QDate(2024, 9, day), QTime(hour, minute), QTimeZone::utc()));
    };
    settings.timeZone.reset(); // the repository's own calendar decides
    provider->meetings = {
        meeting("endsAtDayStart", utc(8, 3), utc(8, 4)),    meeting("overTheGap", utc(8, 3, 30), utc(8, 4, 30)),
        meeting("early", utc(8, 5), utc(8, 5, 30)),         meeting("evening", utc(8, 22), utc(8, 23)),
        meeting("startsAtWindowEnd", utc(9, 3), utc(9, 4)),
    };
    // Now is 12:00 in Santiago. The day lasts 23 hours, from 04:00 UTC to 03:00 UTC on the 9th, so
    // "startsAtWindowEnd" falls just outside and "endsAtDayStart" ends exactly where the window
    // begins.
    const MeetingSnapshot s = snapshot(utc(8, 15), santiago);

    EXPECT_EQ(ids(s.todayPast), QStringList{"early"});
    EXPECT_EQ(ids(s.todayUpcoming), QStringList{"evening"});
    EXPECT_EQ(sections(s.scheduleSections), QStringList{"Sep 7, 2024: overTheGap"});
    ASSERT_EQ(s.launcherSections.size(), 1);
    EXPECT_EQ(s.launcherSections.first().title, "Today");
    EXPECT_EQ(s.launcherSections.first().date, utc(8, 4));
    EXPECT_EQ(s.launcherSections.first().date, Instant::fromDateTime(gapDay.startOfDay(santiago)));
}

TEST_F(MeetingRepositoryTest, AnAllDayMeetingMovedOntoADayThatStartsAtOne)
{
    // Written at midnight Berlin; in Santiago that midnight does not exist on 2024-09-08, so the
    // day and the meeting both begin at 01:00.
    const QDate gapDay(2024, 9, 8);
    settings.timeZone = santiago;
    settings.includeAllDayEvents = true;
    Meeting::Fields f = meeting("holiday", at(berlin, gapDay, 0), at(berlin, gapDay.addDays(1), 0)).fields();
    f.isAllDay = true;
    provider->meetings = {Meeting(f)};
    // Rebasing keeps the calendar date and changes the instant: midnight in Berlin is 22:00 UTC on
    // 7 September, and the result is 04:00 UTC on the 8th, the first moment of that day in
    // Santiago.
    EXPECT_EQ(MeetingSnapshotBuilder::rebased(f.startDate, {berlin, santiago}),
              Instant::fromDateTime(gapDay.startOfDay(santiago)));

    const MeetingSnapshot s = snapshot(at(santiago, gapDay, 12), berlin);
    EXPECT_EQ(ids(s.todayPast), QStringList{"holiday"});
    // Without the move the meeting would start at 18:00 on 7 September in Santiago and make a
    // section for that day.
    EXPECT_TRUE(s.scheduleSections.isEmpty());
}

// Four meetings are hidden by dismissal, pending status or title and are counted. Those dropped
// for a missing link, a maybe, a date outside the window or a disabled calendar link are not.
TEST_F(MeetingRepositoryTest, HiddenCountCountsOnlyWhatTheVisibilityFilterRemoved)
{
    settings.daysAhead = 1;
    settings.mergeDuplicateEvents = true;
    settings.includeEventsWithoutLinks = false;
    settings.includeMaybeEvents = false;
    settings.includePendingEvents = false;
    settings.ignoredTitlePatterns = {"lunch"};
    // Only the copy of "merged" is dismissed, not "merged" itself, which makes the difference
    // between the two halves of the test.
    settings.dismissedMeetingIDs = {"dismissed", "copyOfMerged"};
    settings.disabledCalendarLinkIDs = {"ics:OFF"};
    // The two copies share this UID and their start, so with merging on they become one meeting.
    auto withUID = [](Meeting m) { return changed(std::move(m), [](auto& f) { f.externalUID = "U-merged"; }); };

    provider->meetings = {
        meeting("shown", berlinAt(0, 14), berlinAt(0, 15)),
        // Hidden by the filter: four.
        meeting("dismissed", berlinAt(0, 14), berlinAt(0, 15)),
        withUID(meeting("merged", berlinAt(0, 16), berlinAt(0, 17), "a")),
        withUID(meeting("copyOfMerged", berlinAt(0, 16), berlinAt(0, 17), "b")),
        changed(meeting("pending", berlinAt(0, 14), berlinAt(0, 15)),
                [](auto& f) {
                    // The last argument marks the entry as the current user's own; a pending
                    // answer hides a meeting only through that entry.
                    f.participants = {MeetingParticipant(std::nullopt, "me@example.com",
                                                         MeetingParticipant::Role::attendee,
                                                         MeetingParticipant::Status::pending, true)};
                }),
        meeting("Team lunch", berlinAt(0, 12), berlinAt(0, 13)),
        // Removed elsewhere: not counted.
        changed(meeting("noLink", berlinAt(0, 14), berlinAt(0, 15)), [](auto& f) { f.url.reset(); }),
        changed(meeting("maybe", berlinAt(0, 14), berlinAt(0, 15)), [](auto& f) { f.isMaybe = true; }),
        meeting("outside", berlinAt(3, 14), berlinAt(3, 15)),
        meeting("disabledLink", berlinAt(0, 14), berlinAt(0, 15), "ics:OFF"),
    };
    const MeetingSnapshot s = snapshot(berlinAt(0, 9));
    EXPECT_EQ(ids(s.todayUpcoming), QStringList{"shown"});
    // The count is taken after merging: "dismissed", the merged pair as one, "pending" and "Team
    // lunch". The pair goes because one of its copies was dismissed.
    EXPECT_EQ(s.hiddenCount, 4);

    // Without merging, the copy is a meeting of its own and hidden by its own id.
    settings.mergeDuplicateEvents = false;
    const MeetingSnapshot apart = snapshot(berlinAt(0, 9));
    // Now "merged" shows, and the four hidden are "dismissed", "copyOfMerged", "pending" and "Team
    // lunch".
    EXPECT_EQ(ids(apart.todayUpcoming), (QStringList{"shown", "merged"}));
    EXPECT_EQ(apart.hiddenCount, 4);
}

TEST_F(MeetingRepositoryTest, AChangeOfTheIgnoredTitlesShowsAtTheNextSnapshot)
{
    provider->meetings = {meeting("Standup", berlinAt(0, 10), berlinAt(0, 11)),
                          meeting("Team lunch", berlinAt(0, 12), berlinAt(0, 13))};
    // A step must show the effect of its own patterns alone. The last one returns to the first
    // pattern after an empty list, so a result kept from an earlier step would be noticed.
    const struct {
        QStringList patterns;
        QStringList shown;
    } steps[] = {
        {{"lunch"}, {"Standup"}},
        {{"standup"}, {"Team lunch"}},
        {{}, {"Standup", "Team lunch"}},
        {{"lunch"}, {"Standup"}},
    };
    for (const auto& step : steps) {
        settings.ignoredTitlePatterns = step.patterns;
        EXPECT_EQ(ids(snapshot(berlinAt(0, 9)).todayUpcoming), step.shown) << step.patterns.join(',').toStdString();
    }
}

TEST_F(MeetingRepositoryTest, TodayIsSplitByTheStartWindow)
{
    // A meeting stays upcoming for a short grace after its start, cut short when its end plus a
    // smaller grace comes earlier. The hour-long meeting is still upcoming at 10:10 and no longer
    // at 10:20; the one ending at 10:02 is upcoming at 10:06 but not at 10:08.
    const struct {
        Instant start;
        Instant end;
        Instant now;
        bool upcoming;
    } cases[] = {
        {berlinAt(0, 10), berlinAt(0, 11), berlinAt(0, 9, 59), true},
        {berlinAt(0, 10), berlinAt(0, 11), berlinAt(0, 10, 10), true}, // just started
        {berlinAt(0, 10), berlinAt(0, 11), berlinAt(0, 10, 20), false}, // in progress
        {berlinAt(0, 10), berlinAt(0, 10, 2), berlinAt(0, 10, 8), false}, // end plus grace came first
        {berlinAt(0, 10), berlinAt(0, 10, 2), berlinAt(0, 10, 6), true},
        {berlinAt(0, 10), berlinAt(0, 11), berlinAt(0, 12), false}, // ended
    };
    for (const auto& c : cases) {
        provider->meetings = {meeting("m", c.start, c.end)};
        const MeetingSnapshot s = snapshot(c.now);
        const QString when = c.now.toDateTime(berlin).toString(u"HH:mm");
        EXPECT_EQ(ids(s.todayUpcoming), c.upcoming ? QStringList{"m"} : QStringList{}) << when.toStdString();
        EXPECT_EQ(ids(s.todayPast), c.upcoming ? QStringList{} : QStringList{"m"}) << when.toStdString();
        // A meeting past its start window is no longer the next one, even while it is running, and
        // with no other day in the window the launcher has no section either.
        EXPECT_EQ(s.nextMeeting.has_value(), c.upcoming) << when.toStdString();
        EXPECT_EQ(s.launcherSections.size(), c.upcoming ? 1 : 0) << when.toStdString();
    }
}

TEST_F(MeetingRepositoryTest, WithNothingLeftTodayTheEarliestOtherDayLeads)
{
    settings.daysBack = 1;
    settings.daysAhead = 2;
    provider->meetings = {
        meeting("dayAfter", berlinAt(2, 9), berlinAt(2, 10)),
        meeting("tomorrow", berlinAt(1, 10), berlinAt(1, 11)),
        meeting("today", berlinAt(0, 9), berlinAt(0, 10)),
        meeting("yesterday", berlinAt(-1, 10), berlinAt(-1, 11)),
    };
    const MeetingSnapshot s = snapshot(berlinAt(0, 18));
    EXPECT_TRUE(s.todayUpcoming.isEmpty());
    EXPECT_EQ(ids(s.todayPast), QStringList{"today"});
    // The next meeting is the earliest one still to come, so "yesterday" is passed over, and so is
    // the order in which the provider gave them.
    ASSERT_TRUE(s.nextMeeting);
    EXPECT_EQ(s.nextMeeting->id(), "tomorrow");
    EXPECT_EQ(sections(s.scheduleSections),
              (QStringList{"Mar 3, 2025: yesterday", "Mar 5, 2025: tomorrow", "Mar 6, 2025: dayAfter"}));
    ASSERT_EQ(s.launcherSections.size(), 1);
    // The launcher section follows another rule than the next meeting: it is the first of the
    // other days, here Mar 3, even though that day lies before today.
    EXPECT_EQ(s.launcherSections.first(), s.scheduleSections.first());
    EXPECT_EQ(s.generatedAt, berlinAt(0, 18));
}

TEST_F(MeetingRepositoryTest, OrdersByStartThenTitleIgnoringCase)
{
    // Id and title differ here, so the ids in the result show which of two equal titles came
    // first.
    auto make = [](const char* id, const char* title, Instant start) {
        Meeting::Fields f = meeting(id, start, start.addSecs(1800)).fields();
        f.title = QString::fromUtf8(title);
        return Meeting(f);
    };
    provider->meetings = {
        make("1", "Gamma", berlinAt(0, 10)), make("2", "Beta", berlinAt(0, 10)), make("3", "alpha", berlinAt(0, 10)),
        make("4", "zulu", berlinAt(0, 9)),   make("5", "beta", berlinAt(0, 10)),
    };
    const MeetingSnapshot s = snapshot(berlinAt(0, 8));
    // "Beta" and "beta" compare equal and keep their order.
    EXPECT_EQ(ids(s.todayUpcoming), (QStringList{"4", "3", "2", "5", "1"}));
    ASSERT_TRUE(s.nextMeeting);
    EXPECT_EQ(s.nextMeeting->id(), "4");
}

TEST_F(MeetingRepositoryTest, ColourOverridesAndDisabledCalendarLinks)
{
    // Overrides are keyed by calendar id. "home" has none and keeps the colour it came with.
    settings.calendarColorOverrides = {{"work", "#ABCDEF"}};
    settings.disabledCalendarLinkIDs = {"ics:OFF"};
    provider->meetings = {
        changed(meeting("work", berlinAt(0, 10), berlinAt(0, 11)), [](auto& f) { f.calendarColorHex = "#000000"; }),
        changed(meeting("home", berlinAt(0, 10), berlinAt(0, 11), "home"),
                [](auto& f) { f.calendarColorHex = "#111111"; }),
        meeting("off", berlinAt(0, 10), berlinAt(0, 11), "ics:OFF"),
    };
    const MeetingSnapshot s = snapshot(berlinAt(0, 8));
    // Both start at 10:00, so the title decides the order. The check stops the test on a mismatch
    // because the lines below index into the list.
    ASSERT_EQ(ids(s.todayUpcoming), (QStringList{"home", "work"}));
    EXPECT_EQ(s.todayUpcoming[0].calendarColorHex(), "#111111");
    EXPECT_EQ(s.todayUpcoming[1].calendarColorHex(), "#ABCDEF");
    // A meeting of a disabled calendar link is left out without being counted as hidden.
    EXPECT_EQ(s.hiddenCount, 0);
}

TEST_F(MeetingRepositoryTest, MergedCopiesOfCalendarLinksFollowTheLinksOrder)
{
    const Uuid first = *Uuid::parse(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const Uuid second = *Uuid::parse(u"0E984725-C51C-4BF4-9960-E1C80E27ABA0");
    // One event in both feeds: the copies share their UID and start.
    const auto copyIn = [](const Uuid& link) {
        // The id is left blank because it is set below from the calendar's id, which gives the two
        // copies different ids.
        Meeting::Fields f = meeting("", berlinAt(0, 10), berlinAt(0, 11)).fields();
        f.calendarIdentifier = CalendarLink::calendarID(link);
        f.id = f.calendarIdentifier + QStringLiteral(":sync");
        f.externalUID = QStringLiteral("sync@example.com");
        return Meeting(f);
    };
    // The second link's copy comes first in the fetch, so the first case passes only if the
    // settings' order wins over the fetch's.
    provider->meetings = {copyIn(second), copyIn(first)};
    settings.mergeDuplicateEvents = true;
    const struct {
        const char* name;
        QList<Uuid> links;
        Uuid kept;
    } cases[] = {
        {"the first link in the settings", {first, second}, first},
        {"the order of the settings, not of the fetch", {second, first}, second},
        {"a listed link before an unlisted one", {second}, second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.calendarLinks.clear();
        for (const Uuid& id : c.links)
            settings.calendarLinks.append(CalendarLink{id, QStringLiteral("Feed"), std::nullopt});
        const MeetingSnapshot s = snapshot(berlinAt(0, 8));
        ASSERT_EQ(s.todayUpcoming.size(), 1);
        EXPECT_EQ(s.todayUpcoming.first().calendarIdentifier(), CalendarLink::calendarID(c.kept));
        // The copy that was not kept is still recorded on the meeting, so there is one copy id.
        EXPECT_EQ(s.todayUpcoming.first().mergedCopyIDs().size(), 1);
    }
}

TEST_F(MeetingRepositoryTest, NothingFetchedGivesAnEmptySnapshotMadeNow)
{
    const MeetingSnapshot s = snapshot(berlinAt(0, 8));
    // Fields not set below keep their defaults, so the comparison also proves that the lists are
    // empty, nothing is hidden and there is no next meeting.
    MeetingSnapshot expected;
    expected.generatedAt = berlinAt(0, 8);
    expected.calendarsReadAt = berlinAt(0, 8);
    expected.calendarCoverage = provider->coverage;
    EXPECT_EQ(s, expected);
    EXPECT_EQ(MeetingSnapshot::empty().generatedAt, Instant::fromMSecsSinceEpoch(0));
    EXPECT_EQ(MeetingSnapshot::empty().calendarsReadAt, std::nullopt);
    // A reading that found nothing must stay distinct from a snapshot for which nothing was read:
    // the first has a time of reading, the second has none and is dated at the epoch.
    EXPECT_NE(MeetingSnapshot::empty(), s);
}

} // namespace
} // namespace vantory
