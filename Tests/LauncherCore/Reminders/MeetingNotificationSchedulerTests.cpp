#include "LauncherCore/Reminders/MeetingNotificationScheduler.h"
#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
namespace Scheduler = MeetingNotificationScheduler;

// 2025-03-04 10:00:00 UTC: 762775200 whole seconds after 2001-01-01.
const Instant start = *Iso8601::parse(u"2025-03-04T10:00:00Z");

Meeting meeting(const QString& id = u"E1-762775200"_s)
{
    return Meeting({.id = id, .title = u"Design review"_s, .startDate = start, .endDate = start.addSecs(3600)});
}

TEST(MeetingNotificationScheduler, RequestForALeadTime)
{
    const MeetingNotificationRequest request = Scheduler::request(meeting(), 10, false, 0);
    EXPECT_EQ(request, (MeetingNotificationRequest{
                           .id = u"meeting-E1-762775200-10-762774600"_s,
                           .title = u"Design review"_s,
                           .body = u"Starts in 10 minutes"_s,
                           .fireDate = start.addSecs(-600),
                           .meetingID = u"E1-762775200"_s,
                       }));

    // The card mode's fall-back fires a tolerance later; the identifier follows the fire date.
    const MeetingNotificationRequest fallback = Scheduler::request(meeting(), 5, false, 60);
    EXPECT_EQ(fallback.fireDate, start.addSecs(-240));
    EXPECT_EQ(fallback.id, u"meeting-E1-762775200-5-762774960"_s);
    EXPECT_EQ(fallback.body, u"Starts in 4 minutes"_s);

    // A fractional offset keeps its milliseconds in the fire date, not in the identifier.
    const MeetingNotificationRequest fractional = Scheduler::request(meeting(), 0, false, -0.25);
    EXPECT_EQ(fractional.fireDate, start.addMSecs(-250));
    EXPECT_EQ(fractional.id, u"meeting-E1-762775200-0-762775199"_s);

    // An identifier that looks like a placeholder is copied as it stands.
    EXPECT_EQ(Scheduler::request(meeting(u"x%1%2"_s), 5, false, 0).id, u"meeting-x%1%2-5-762774900"_s);
}

// The meeting is read back from behind, past the lead time and the fire date, whatever its own
// identifier holds; an identifier made otherwise names no meeting.
TEST(MeetingNotificationScheduler, TheRequestIdentifierGivesBackItsMeeting)
{
    const struct {
        QString meetingID;
        qint64 leadTimeMinutes;
        double offset;
    } made[] = {
        {u"E1-762775200"_s, 5, 60},
        {u"work/standup-762775200"_s, 10, 0},
        {u"ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F:weekly-2-762775200"_s, 5, 60},
        // Identifiers ending in what looks like the two numbers themselves.
        {u"work/planning-762775200-5-762774960"_s, 5, 60},
        {u"x%1%2-5"_s, 0, 0},
        // A lead time and a fire date below zero: their own "-" after the separator.
        {u"E1--3600"_s, -5, 0},
        {u"E1-762775200"_s, 0, -762775200 - 60},
    };
    for (const auto& c : made) {
        const QString id = Scheduler::request(meeting(c.meetingID), c.leadTimeMinutes, false, c.offset).id;
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(Scheduler::meetingID(id), c.meetingID);
    }
    for (const QString& other : {u"other-E1-5-100"_s, u"meeting-E1"_s, u"meeting-E1-5"_s, u"meeting-E1-5-x1"_s,
                                 u"meeting--5-100"_s, u"meeting-E1-5-100-"_s}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_EQ(Scheduler::meetingID(other), std::nullopt);
    }
}

TEST(MeetingNotificationScheduler, BodyFollowsTheFireDate)
{
    const struct {
        double offsetFromStart; // seconds, with a lead time of 0
        const char16_t* body;
    } cases[] = {
        {-600, u"Starts in 10 minutes"},
        {-61, u"Starts in 2 minutes"},
        {-60, u"Starts in 1 minute"},
        {-31, u"Starts in 1 minute"},
        {-30.5, u"Starts in 1 minute"},
        {-30, u"Starts now"},
        {0, u"Starts now"},
        {59, u"Starts now"},
        {59.999, u"Starts now"},
        {60, u"Started"},
        {600, u"Started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetFromStart);
        EXPECT_EQ(Scheduler::request(meeting(), 0, false, c.offsetFromStart).body, QString::fromUtf16(c.body));
    }
}

TEST(MeetingNotificationScheduler, RedactedTitleFollowsTheFireDate)
{
    EXPECT_EQ(Scheduler::request(meeting(), 5, true, 0).title, u"Upcoming meeting"_s);
    EXPECT_EQ(Scheduler::request(meeting(), 0, true, 59.9).title, u"Upcoming meeting"_s);
    EXPECT_EQ(Scheduler::request(meeting(), 0, true, 60).title, u"Meeting"_s);
    EXPECT_EQ(Scheduler::request(meeting(), 0, true, 120).title, u"Meeting"_s);
}

} // namespace
} // namespace vantory
