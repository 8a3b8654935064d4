/*
 * Fixes the rules that place a meeting in time: its phase at a given instant, the predicates over
 * phases, the sort order, the minutes left and the activity window. Each call is handed its
 * instant instead of reading the clock, so the edges can be tested one millisecond apart. Phase
 * and activity share one shape: a started meeting stays current until the earlier of start plus
 * visibility and end plus grace. With the standard values that is 15 minutes after the start or 5
 * minutes after the end.
 */
#include "LauncherCore/Meetings/MeetingPhase.h"
#include "LauncherCore/Meetings/MeetingActivityPolicy.h"
#include "LauncherCore/Meetings/MeetingCountdown.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <ostream>

namespace vantory {

// GoogleTest finds this function through the namespace of its argument, so it has to stay in
// vantory itself, outside the unnamed namespace below.
void PrintTo(MeetingPhase phase, std::ostream* os)
{
    // Indexed by the numeric value of the phase: the names must stand in the order of the
    // enumerators, with one for each, or failure messages would name the wrong phase.
    static const char* const names[] = {"later", "upcoming", "imminent", "justStarted", "inProgress", "ended"};
    *os << names[static_cast<int>(phase)];
}

namespace {

using P = MeetingPhase;

// 2025-03-04 at the given wall time in Berlin, to the millisecond.
Instant at(int hour, int minute, int second = 0, int ms = 0)
{
    // The named zone keeps the instants the same on every machine: 10:00 in Berlin on this winter
    // date is 09:00 UTC.
    return Instant::fromDateTime(
        QDateTime(QDate(2025, 3, 4), QTime(hour, minute, second, ms), QTimeZone("Europe/Berlin")));
}

Meeting meeting(Instant start, Instant end, const char* title = "Review", const char* id = "E1-1", bool withLink = true)
{
    return Meeting({.id = QString::fromUtf8(id),
                    .title = QString::fromUtf8(title),
                    .startDate = start,
                    .endDate = end,
                    .url = withLink ? Url::parse(u"https://zoom.us/j/1") : std::nullopt});
}

TEST(MeetingPhase, BoundariesHoldToTheMillisecond)
{
    // For the half-hour meeting the current window closes at 10:15, the earlier of 10:15 and
    // 10:35, and the time up to 10:30 is in progress. For the five-minute one it closes at 10:10,
    // when the end is already past, so in progress is skipped. The backwards one would close at
    // 9:55, before its start, so it goes straight from imminent to ended.
    const Meeting half = meeting(at(10, 0), at(10, 30));
    const Meeting shortOne = meeting(at(10, 0), at(10, 5));
    const Meeting backwards = meeting(at(10, 0), at(9, 50));
    const struct {
        const Meeting* meeting;
        Instant now;
        MeetingPhase expected;
    } cases[] = {
        {&half, at(8, 59, 59, 999), P::later},
        {&half, at(9, 0), P::upcoming}, // exactly the menu-bar lead
        {&half, at(9, 49, 59, 999), P::upcoming},
        {&half, at(9, 50), P::imminent}, // exactly the join lead
        {&half, at(9, 59, 59, 999), P::imminent},
        {&half, at(10, 0), P::justStarted}, // the start instant
        {&half, at(10, 14, 59, 999), P::justStarted},
        {&half, at(10, 15), P::inProgress}, // end of the current-visibility window
        {&half, at(10, 29, 59, 999), P::inProgress},
        {&half, at(10, 30), P::ended},
        {&half, at(23, 0), P::ended},
        // A short meeting stays just started until the end grace runs out, then ends at once.
        {&shortOne, at(10, 9, 59, 999), P::justStarted},
        {&shortOne, at(10, 10), P::ended},
        // An end before the start follows the same rules.
        {&backwards, at(9, 59, 59, 999), P::imminent},
        {&backwards, at(10, 0), P::ended},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.toDateTime(QTimeZone("Europe/Berlin")).toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(MeetingPhases::of(*c.meeting, c.now, MeetingPhaseThresholds::standard), c.expected);
    }
}

TEST(MeetingPhase, CustomThresholdsMoveTheBoundaries)
{
    const Meeting half = meeting(at(10, 0), at(10, 30));
    // Thresholds are in seconds and may be fractions: a join lead of 0.5 makes 9:59:59.500 the
    // first imminent instant, and a menu-bar lead of 120 starts upcoming at 9:58. With no
    // visibility the just-started phase has zero length, so the start instant is already in
    // progress.
    const MeetingPhaseThresholds thresholds{.menuBarLead = 120, .joinLead = 0.5, .currentVisibility = 0, .endGrace = 0};
    EXPECT_EQ(MeetingPhases::of(half, at(9, 57, 59, 999), thresholds), P::later);
    EXPECT_EQ(MeetingPhases::of(half, at(9, 59, 59, 499), thresholds), P::upcoming);
    EXPECT_EQ(MeetingPhases::of(half, at(9, 59, 59, 500), thresholds), P::imminent);
    EXPECT_EQ(MeetingPhases::of(half, at(10, 0), thresholds), P::inProgress);
}

TEST(MeetingPhase, Predicates)
{
    // Runs a predicate over every phase, so the expected lists also prove which phases it rejects.
    // The result keeps the order of allCases, and the lists below must be written in that order.
    const auto phasesWhere = [](bool (*predicate)(MeetingPhase)) {
        QList<MeetingPhase> phases;
        for (MeetingPhase phase : allCases<MeetingPhase>()) {
            if (predicate(phase))
                phases.append(phase);
        }
        return phases;
    };
    EXPECT_EQ(phasesWhere(isCurrent), QList<MeetingPhase>{P::justStarted});
    EXPECT_EQ(phasesWhere(isUpcomingOrCurrent),
              (QList<MeetingPhase>{P::later, P::upcoming, P::imminent, P::justStarted}));
    EXPECT_EQ(phasesWhere(isBeforeStart), (QList<MeetingPhase>{P::later, P::upcoming, P::imminent}));
    EXPECT_EQ(phasesWhere(isHappening), (QList<MeetingPhase>{P::justStarted, P::inProgress}));
    EXPECT_EQ(phasesWhere(isInJoinWindow), (QList<MeetingPhase>{P::imminent, P::justStarted}));
    EXPECT_EQ(phasesWhere(isShownInMenuBar), (QList<MeetingPhase>{P::upcoming, P::imminent, P::justStarted}));
}

TEST(MeetingPhase, JoinableOnlyWithALinkInsideTheJoinWindow)
{
    const Meeting linked = meeting(at(10, 0), at(10, 30));
    const Meeting unlinked = meeting(at(10, 0), at(10, 30), "Review", "E1-1", false);
    // The window takes in its first instant and leaves out its last: 9:50 is joinable, 10:15 is
    // not. The meeting without a link is refused at the same instants, so the phase alone never
    // suffices here.
    const struct {
        Instant now;
        bool joinable;
    } cases[] = {
        {at(9, 49, 59, 999), false},
        {at(9, 50), true},
        {at(10, 14, 59, 999), true},
        {at(10, 15), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeetingPhases::isJoinable(linked, c.now, MeetingPhaseThresholds::standard), c.joinable);
        EXPECT_FALSE(MeetingPhases::isJoinable(unlinked, c.now, MeetingPhaseThresholds::standard));
    }
}

TEST(MeetingPhase, ChronologicalOrderBreaksTiesByTitleThenIdentifier)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Adds the calendar colour to the identifier, because the twins below share an identifier and
    // could not be told apart otherwise.
    const auto ids = [](const QList<Meeting>& meetings) {
        QStringList texts;
        for (const Meeting& m : meetings)
            texts.append(m.id() + u'/' + m.calendarColorHex());
        return texts;
    };
    // The start decides first, so "Zeta" at 10:00 precedes "Alpha" at 10:30. The titles "x" and
    // "X" differ only in case, and the meeting with identifier "a" comes before "b".
    const Meeting a = meeting(at(10, 0), at(10, 30), "Zeta", "A-1");
    const Meeting beta = meeting(at(10, 30), at(11, 0), "beta", "B-1");
    const Meeting alpha = meeting(at(10, 30), at(11, 0), "Alpha", "C-1");
    const Meeting xLower = meeting(at(11, 0), at(11, 30), "x", "b");
    const Meeting xUpper = meeting(at(11, 0), at(11, 30), "X", "a");
    // Equal in every key: they keep their input order.
    const Meeting twin1 = meeting(at(12, 0), at(12, 30), "Same", "T").withCalendarColor("1");
    const Meeting twin2 = meeting(at(12, 0), at(12, 30), "Same", "T").withCalendarColor("2");

    EXPECT_EQ(ids(MeetingPhases::chronological({twin2, xLower, beta, twin1, xUpper, alpha, a}, english)),
              (QStringList{"A-1/", "C-1/", "B-1/", "a/", "b/", "T/2", "T/1"}));

    // The title order is the locale's: Swedish sorts "Ä" after "Z", English beside "A".
    const Meeting umlaut = meeting(at(10, 0), at(10, 30), "Äpfel", "1");
    const Meeting zebra = meeting(at(10, 0), at(10, 30), "Zebra", "2");
    EXPECT_EQ(MeetingPhases::chronological({zebra, umlaut}, english).first().id(), u"1");
    EXPECT_EQ(MeetingPhases::chronological({umlaut, zebra}, QLocale(QLocale::Swedish, QLocale::Sweden)).first().id(),
              u"2");

    // The next meeting starts strictly after now.
    EXPECT_EQ(MeetingPhases::nextStarting({a, beta, alpha}, at(10, 0), english)->id(), u"C-1");
    EXPECT_EQ(MeetingPhases::nextStarting({xLower, xUpper}, at(10, 0), english)->id(), u"a");
    EXPECT_EQ(MeetingPhases::nextStarting({a, beta}, at(10, 30), english), std::nullopt);
    EXPECT_EQ(MeetingPhases::nextStarting({}, at(10, 30), english), std::nullopt);
}

TEST(MeetingCountdown, RoundsUpToWholeMinutes)
{
    const Instant start = at(10, 0);
    // A started minute counts in full: 60,000 ms before the start is 1 minute, 60,001 ms is
    // already 2. A negative msBefore puts now after the start, where the answer is 0.
    const struct {
        qint64 msBefore;
        qint64 minutes;
    } cases[] = {
        {-5'000, 0}, {0, 0}, {500, 1}, {1'000, 1}, {60'000, 1}, {60'001, 2}, {61'000, 2}, {3'600'000, 60},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingCountdown::minutesUntilStart(start, start.addMSecs(-c.msBefore)), c.minutes) << c.msBefore;
}

TEST(MeetingActivityPolicy, ActiveFromStartUntilTheEarlierWindowEnd)
{
    const Meeting half = meeting(at(10, 0), at(10, 30));
    const Meeting shortOne = meeting(at(10, 0), at(10, 5));
    EXPECT_FALSE(MeetingActivityPolicy::isActive(half, at(9, 59, 59, 999)));
    EXPECT_TRUE(MeetingActivityPolicy::isActive(half, at(10, 0)));
    EXPECT_TRUE(MeetingActivityPolicy::isActive(half, at(10, 14, 59, 999)));
    EXPECT_FALSE(MeetingActivityPolicy::isActive(half, at(10, 15)));
    EXPECT_TRUE(MeetingActivityPolicy::isActive(shortOne, at(10, 9, 59, 999)));
    EXPECT_FALSE(MeetingActivityPolicy::isActive(shortOne, at(10, 10)));
    // Here 300 is the end grace and 1800 the visibility: the window closes at 10:30, the earlier
    // of 10:30 and 10:35, so 10:20 is inside. Swapped, it would close at 10:05 and the check would
    // fail.
    EXPECT_TRUE(MeetingActivityPolicy::isActive(half, at(10, 20), 300, 1800));

    // Every meeting not yet started counts, however far ahead.
    EXPECT_TRUE(MeetingActivityPolicy::isUpcomingOrActive(half, at(10, 0).addSecs(-30 * 86'400)));
    EXPECT_TRUE(MeetingActivityPolicy::isUpcomingOrActive(half, at(10, 14)));
    EXPECT_FALSE(MeetingActivityPolicy::isUpcomingOrActive(half, at(10, 15)));
}

} // namespace
} // namespace vantory
