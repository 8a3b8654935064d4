/*
 * Checks that a meeting from the system calendar is opened by starting GNOME Calendar with the
 * calendar and UID taken from the meeting's id, and that other meetings are refused. The launcher
 * is a lambda that records the program and its arguments, so nothing is started.
 */
#include "Platform/GnomeCalendar/GnomeCalendarEventOpener.h"
#include "LauncherCore/Calendars/SystemCalendarEventID.h"
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

Meeting meetingOf(const QString& calendar, const QString& uid)
{
    const Instant start = Instant::fromSecondsSince2001(762'735'600);
    return Meeting({.id = MeetingOccurrenceID::make(SystemCalendarEventID::make(calendar, uid), start),
                    .title = u"Review"_s,
                    .startDate = start,
                    .endDate = start.addSecs(3600),
                    .calendarIdentifier = calendar});
}

TEST(GnomeCalendarEventOpener, NamesTheEventByCalendarAndUID)
{
    QList<QStringList> launches;
    GnomeCalendarEventOpener opener(u"/usr/bin/gnome-calendar"_s, [&](const QString& program, const QStringList& args) {
        launches.append(QStringList{program} + args);
        return true;
    });

    // The UID starts with a dash and holds a space and separators; behind "--uuid=" it can neither
    // pass for an option nor split into several arguments.
    const Meeting meeting = meetingOf(u"c3a1-work"_s, u"-rf @evil/uid#1-"_s);
    ASSERT_TRUE(opener.canOpen(meeting));
    opener.open(meeting);
    ASSERT_EQ(launches.size(), 1);
    // The UID comes back unescaped, inside the one option argument.
    EXPECT_EQ(launches[0], (QStringList{u"/usr/bin/gnome-calendar"_s, u"--uuid=c3a1-work:-rf @evil/uid#1-"_s}));

    Meeting::Fields feed = meeting.fields();
    // Only this field changes. The id still names a system calendar, so the identifier alone must
    // cause the refusal.
    feed.calendarIdentifier = u"ics:6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    EXPECT_FALSE(opener.canOpen(Meeting(feed)));
    // `open` must check for itself too; the count below stays at one.
    opener.open(Meeting(feed));
    Meeting::Fields strange = meeting.fields();
    strange.id = u"no-calendar-part"_s;
    EXPECT_FALSE(opener.canOpen(Meeting(strange)));
    EXPECT_EQ(launches.size(), 1);

    // Without GNOME Calendar nothing is offered.
    GnomeCalendarEventOpener missing(std::nullopt, [&](const QString&, const QStringList&) { return true; });
    // The same meeting was accepted above, so only the absent program makes the difference.
    EXPECT_FALSE(missing.canOpen(meeting));
}

} // namespace
} // namespace vantory
