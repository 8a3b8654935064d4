/*
 * Checks the rules for the in-app card that announces a meeting: when it is due, which key
 * identifies it, how long it stays, what title hides the real one and which snoozes it offers.
 * Moments are passed in as offsets from one fixed start, so no clock is involved. The snooze tests
 * belong together: the time left limits the choices, the default comes from those choices, and a
 * requested length is fitted to them.
 */
#include "LauncherCore/Reminders/InAppMeetingNotificationPolicy.h"
#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
namespace Policy = InAppMeetingNotificationPolicy;

// 2025-03-04 10:00:00 UTC: 762775200 whole seconds after 2001-01-01.
const Instant start = *Iso8601::parse(u"2025-03-04T10:00:00Z");

// Negative offsets lie before the start.
Instant atMSecs(qint64 msFromStart)
{
    return start.addMSecs(msFromStart);
}

Meeting meeting(int attendees = 2, bool allDay = false, const QString& id = u"E1-762775200"_s)
{
    return Meeting({.id = id,
                    .title = u"Sync"_s,
                    .startDate = start,
                    .endDate = start.addSecs(1800),
                    .isAllDay = allDay,
                    .attendeeCount = attendees});
}

TEST(InAppMeetingNotificationPolicy, CardIsDueFromTheFireTimeForTheTolerance)
{
    // The card falls due at 09:55:00 for the 10:00:00 start. That moment is included and the end
    // of the tolerance is not: fire + 59'999 is still due, fire + 60'000 no longer.
    const qint64 fire = -5 * 60'000; // lead time of 5 minutes
    const struct {
        const char* name;
        Meeting meeting;
        qint64 now;
        // Zero or less switches the minimum off, so even a meeting with no attendees passes. An
        // all-day meeting is refused whatever its count.
        qint64 minAttendees;
        // In seconds, unlike now, which is in milliseconds from the start.
        double tolerance;
        bool due;
    } cases[] = {
        {"exactly at the fire time", meeting(), fire, 2, 60, true},
        {"just before the fire time", meeting(), fire - 1, 2, 60, false},
        {"just inside the tolerance", meeting(), fire + 59'999, 2, 60, true},
        {"at fire time + tolerance", meeting(), fire + 60'000, 2, 60, false},
        {"a wider tolerance", meeting(), fire + 90'000, 2, 120, true},
        {"too few attendees", meeting(1), fire, 2, 60, false},
        {"no minimum admits one attendee", meeting(1), fire, 0, 60, true},
        {"a negative minimum filters nothing", meeting(0), fire, -1, 60, true},
        {"all-day", meeting(5, true), fire, 0, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::shouldPresent(c.meeting, atMSecs(c.now), 5, c.minAttendees, c.tolerance), c.due);
    }
    // Eligibility on its own covers the attendee minimum and the all-day rule and takes no time.
    EXPECT_TRUE(Policy::isEligible(meeting(2), 2));
    EXPECT_FALSE(Policy::isEligible(meeting(1), 2));
    EXPECT_TRUE(Policy::isEligible(meeting(1), 0));
    EXPECT_FALSE(Policy::isEligible(meeting(9, true), 0));
}

TEST(InAppMeetingNotificationPolicy, CardKeys)
{
    // The last number is the fire time in whole seconds since 2001: 762775200 - 5 * 60 =
    // 762774900. The number before it merely belongs to the meeting's ID. A different lead time
    // therefore gives a different key.
    EXPECT_EQ(Policy::dedupeKey(meeting(), 5), u"in-app-meeting-E1-762775200-762774900"_s);
    EXPECT_EQ(Policy::dedupeKey(meeting(), 0), u"in-app-meeting-E1-762775200-762775200"_s);
    // The identifier is copied as it stands, placeholders and all.
    EXPECT_EQ(Policy::dedupeKey(meeting(2, false, u"a%1b%2"_s), 10), u"in-app-meeting-a%1b%2-762774600"_s);
    // The key holds the snooze's end with the fraction cut off: 30.7 seconds counts as 30, giving
    // 762775230.
    EXPECT_EQ(Policy::snoozeDedupeKey(u"E1"_s, start.addMSecs(30'700)), u"in-app-meeting-snooze-E1-762775230"_s);

    // Before 2001 the whole seconds are truncated toward zero and carry a minus sign.
    const Instant reference = Instant::fromSecondsSince2001(0);
    EXPECT_EQ(Policy::snoozeDedupeKey(u"m"_s, reference.addMSecs(-500)), u"in-app-meeting-snooze-m-0"_s);
    // -1.5 becomes -1, so the separator and the minus sign stand side by side.
    EXPECT_EQ(Policy::snoozeDedupeKey(u"m"_s, reference.addMSecs(-1500)), u"in-app-meeting-snooze-m--1"_s);
}

TEST(InAppMeetingNotificationPolicy, SnoozeEnd)
{
    // The end is the beginning plus the length, pulled back to the meeting's start if that lies
    // between the two. From -180, five minutes would reach +120 and are cut to 0; from 60 the
    // start has passed, so 60 + 300 = 360 stands.
    const struct {
        const char* name;
        qint64 fromSeconds; // relative to the start
        qint64 minutes;
        qint64 expectedSeconds;
    } cases[] = {
        {"cut at a start that lies inside the snooze", -180, 5, 0},
        {"a meeting that has started is no limit", 60, 5, 360},
        {"a start exactly at the end changes nothing", -300, 5, 0},
        {"a start at the snooze's beginning is no limit", 0, 5, 300},
        {"a snooze ending before the start", -900, 5, -600},
        {"a negative length counts as none", -600, -3, -600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Instant from = start.addSecs(c.fromSeconds);
        EXPECT_EQ(Policy::snoozeDate(from, c.minutes, start), start.addSecs(c.expectedSeconds));
    }
    // Without a meeting start there is nothing to cut at: -180 + 300 = 120.
    EXPECT_EQ(Policy::snoozeDate(start.addSecs(-180), 5), start.addSecs(120));
    EXPECT_EQ(Policy::snoozeDate(start, -3), start);
}

TEST(InAppMeetingNotificationPolicy, CardDisplayDuration)
{
    // The card lasts until start plus allowance, but at least 60 seconds. At 179'000 one second of
    // the 180 is left and is raised to 60; at -600'000 the result is 600 + 180 = 780.
    const struct {
        const char* name;
        qint64 nowMSecs; // relative to the start
        qint64 allowanceMinutes;
        // nullopt once the limit is reached, so callers can tell "no card" from a short display.
        std::optional<double> seconds;
    } cases[] = {
        {"exactly at start + allowance", 180'000, 3, std::nullopt},
        {"after it", 200'000, 3, std::nullopt},
        {"a second earlier: the minimum display", 179'000, 3, 60},
        {"two minutes after the start", 120'000, 3, 60},
        {"ten minutes before the start", -600'000, 3, 780},
        {"no allowance, before the start", -90'500, 0, 90.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::cardDisplayDuration(start, atMSecs(c.nowMSecs), c.allowanceMinutes), c.seconds);
    }
}

TEST(InAppMeetingNotificationPolicy, StartedAndRedactedTitle)
{
    // A meeting counts as started one full minute after its start time: 59'900 is still upcoming,
    // 60'000 is started. The redacted title switches at the same moment.
    const struct {
        qint64 msFromStart;
        bool started;
        const char16_t* title;
    } cases[] = {
        {-300'000, false, u"Upcoming meeting"}, {0, false, u"Upcoming meeting"},
        {59'900, false, u"Upcoming meeting"},   {60'000, true, u"Meeting"},
        {3'600'000, true, u"Meeting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msFromStart);
        EXPECT_EQ(Policy::hasStarted(start, atMSecs(c.msFromStart)), c.started);
        EXPECT_EQ(Policy::redactedTitle(start, atMSecs(c.msFromStart)), QString::fromUtf16(c.title));
    }
}

TEST(InAppMeetingNotificationPolicy, SnoozeChoices)
{
    using Minutes = QList<qint64>;
    const struct {
        const char* name;
        // Counted backwards, so positive means before the start; the call below negates it for
        // atMSecs.
        qint64 msBeforeStart;
        qint64 preferred;
        // The base is 1 to 5 minutes, limited by the time left, rounded up: 130 seconds allow 3,
        // whose end snoozeDate would cut at the start. With 30 seconds or less the list is empty.
        // The preferred length is added if it is positive, not yet listed and fits: 7 does with
        // 420 seconds left, 10 does not with 130.
        Minutes choices;
    } cases[] = {
        {"2 min 10 s left", 130'000, 10, {1, 2, 3}},
        {"20 min left", 1'200'000, 10, {1, 2, 3, 4, 5, 10}},
        {"31 s left", 31'000, 10, {1}},
        {"30 s left: no snooze any more", 30'000, 10, {}},
        {"under way", -60'000, 10, {}},
        {"the preferred length is not repeated", 1'200'000, 3, {1, 2, 3, 4, 5}},
        {"a preferred length of exactly the minutes left", 420'000, 7, {1, 2, 3, 4, 5, 7}},
        {"a preferred length of 0 is not offered", 1'200'000, 0, {1, 2, 3, 4, 5}},
        {"nor a negative one", 1'200'000, -5, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::snoozeChoices(start, atMSecs(-c.msBeforeStart), c.preferred), c.choices);
    }
}

TEST(InAppMeetingNotificationPolicy, DefaultAndRequestedSnooze)
{
    // The preferred length counts only if it is among the choices. 10 is not in 1, 2, 3, so the
    // default falls back to 1.
    EXPECT_EQ(Policy::defaultSnoozeMinutes({1, 2, 3}, 10), 1);
    EXPECT_EQ(Policy::defaultSnoozeMinutes({1, 2, 3}, 2), 2);
    EXPECT_EQ(Policy::defaultSnoozeMinutes({}, 2), std::nullopt);

    const Instant twoMinutesTenBefore = atMSecs(-130'000); // choices 1, 2, 3
    const struct {
        const char* name;
        // A request is brought down to the choices, never up: 10 gives 3, but 0 lies below the
        // shortest and gives no snooze. A missing request takes the default, here 1, since the
        // preferred 10 is not on offer.
        std::optional<qint64> requested;
        std::optional<qint64> minutes;
    } cases[] = {
        {"no request: the default", std::nullopt, 1},
        {"longer than every choice: the longest", 10, 3},
        {"a choice itself", 2, 2},
        {"shorter than every choice", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::snoozeMinutes(c.requested, start, twoMinutesTenBefore, 10), c.minutes);
    }
    // Ten minutes ahead the preferred 5 is on offer and is taken; 20 seconds ahead there are no
    // choices, hence no default either.
    EXPECT_EQ(Policy::snoozeMinutes(std::nullopt, start, atMSecs(-600'000), 5), 5);
    EXPECT_EQ(Policy::snoozeMinutes(std::nullopt, start, atMSecs(-20'000), 5), std::nullopt);
}

TEST(InAppMeetingNotificationPolicy, AbsurdSettingsSaturateInsteadOfWrapping)
{
    // Minutes of this size overflow qint64 when turned into milliseconds, and a wrapped value
    // could land on the wrong side of the start. Negating the maximum is itself within range,
    // unlike negating the minimum.
    constexpr qint64 huge = std::numeric_limits<qint64>::max();
    EXPECT_GT(Policy::snoozeDate(start, huge), start);
    // A huge lead time puts the fire time far in the past, with its tolerance long over; the
    // negative one puts it far in the future. Neither is due now.
    EXPECT_FALSE(Policy::shouldPresent(meeting(), start, huge, 0));
    EXPECT_FALSE(Policy::shouldPresent(meeting(), start, -huge, 0));
    EXPECT_TRUE(Policy::cardDisplayDuration(start, start, huge).has_value());
    EXPECT_EQ(Policy::cardDisplayDuration(start, start, -huge), std::nullopt);
}

} // namespace
} // namespace vantory
