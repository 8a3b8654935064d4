/*
 * Checks the identifier made from a calendar and an event UID, and the time window for which
 * events are fetched. The first test goes both ways, since parse() must give back the exact UID
 * that make() escaped. The second compares window bounds in UTC for several zones, including days
 * that a clock change shortens.
 */
#include "LauncherCore/Calendars/SystemCalendarEventID.h"
#include "LauncherCore/Calendars/CalendarFetchWindow.h"

#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

using namespace vantory;

TEST(SystemCalendarEventIDTests, UidIsEscapedSoTheIdentifierNeverEndsInADash)
{
    const struct {
        const char* uid;
        const char* identifier;
    } cases[] = {
        {"plain-1", "cal/plain-1"},       {"040000008200E00074C5B7101A82E008", "cal/040000008200E00074C5B7101A82E008"},
        {"ends-", "cal/ends%2D"},         {"--", "cal/-%2D"},
        {"a%2Db", "cal/a%252Db"},         {"x#1@host", "cal/x%231%40host"},
        {"with/slash", "cal/with/slash"}, {"ünï-", "cal/ünï%2D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        const QString uid = QString::fromUtf8(c.uid);
        const QString identifier = SystemCalendarEventID::make("cal", uid);
        EXPECT_EQ(identifier, QString::fromUtf8(c.identifier));
        // Callers append a dash and more text to this identifier, so a final dash of its own would
        // blur where it ends.
        EXPECT_FALSE(identifier.endsWith(u'-'));
        EXPECT_EQ(SystemCalendarEventID::parse(identifier), (SystemCalendarEventID::Parts{"cal", uid}));
    }
    // Both parts must be present, and a percent sign must start a valid escape; a bare % or %zz is
    // refused rather than kept as text.
    for (const char* notAnIdentifier : {"", "cal", "/uid", "cal/", "cal/%", "cal/%zz"})
        EXPECT_FALSE(SystemCalendarEventID::parse(QString::fromUtf8(notAnIdentifier))) << notAnIdentifier;
}

TEST(CalendarFetchWindowTests, SpansWholeDaysInTheGivenZone)
{
    // The day is taken in the zone, not in UTC: 03:00Z on 4 March is still 22:00 on 3 March in New
    // York. Two days back gives 1 March 00:00, or 05:00Z, and one day ahead runs to the end of 4
    // March, which is 05:00Z on 5 March. The end is the first instant of the day after the last
    // one covered.
    const struct {
        const char* zone;
        const char* now;
        int daysAhead;
        int daysBack;
        const char* start;
        const char* end;
    } cases[] = {
        {"Europe/Berlin", "2025-03-04T09:30:00Z", 0, 0, "2025-03-03T23:00:00Z", "2025-03-04T23:00:00Z"},
        {"America/New_York", "2025-03-04T03:00:00Z", 1, 2, "2025-03-01T05:00:00Z", "2025-03-05T05:00:00Z"},
        // Across the spring change the days are 23 hours long, never a fixed 24.
        {"Europe/Berlin", "2025-03-29T12:00:00Z", 1, 0, "2025-03-28T23:00:00Z", "2025-03-30T22:00:00Z"},
        // Midnight does not exist on 2025-09-07 in Santiago: the day starts at 01:00.
        {"America/Santiago", "2025-09-07T12:00:00Z", 0, 0, "2025-09-07T04:00:00Z", "2025-09-08T03:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.now);
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid());
        const auto window =
            CalendarFetchWindow::make(*Iso8601::parse(QString::fromLatin1(c.now)), zone, c.daysAhead, c.daysBack);
        EXPECT_EQ(Iso8601::format(window.start), QString::fromLatin1(c.start));
        EXPECT_EQ(Iso8601::format(window.end), QString::fromLatin1(c.end));
    }
}
