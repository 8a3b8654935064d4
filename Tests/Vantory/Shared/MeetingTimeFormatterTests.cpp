#include "Vantory/Shared/MeetingTimeFormatter.h"
#include "Vantory/Shared/PanelText.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTime>
#include <QTimeZone>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");
const QTimeZone kiritimati("Pacific/Kiritimati");

Instant wall(QDate date, int hour, int minute, const QTimeZone& zone)
{
    return Instant::fromDateTime(QDateTime(date, QTime(hour, minute), zone));
}

// Blanks in times ("9:05 AM") are narrow no-break spaces in newer locale data; compare them as blanks.
QString plainSpaces(QString text)
{
    return text.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
}

class MeetingTimeFormatterTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(MeetingTimeFormatterTest, ClockTimes)
{
    const Instant morning = wall(QDate(2026, 1, 5), 9, 5, berlin);
    EXPECT_EQ(MeetingTimeFormatter::time(morning, berlin, true), u"09:05"_s);
    EXPECT_EQ(plainSpaces(MeetingTimeFormatter::time(morning, berlin, false)), u"9:05 AM"_s);
    // The zone passed decides, not the system's: 09:05 in Berlin is 03:05 in New York.
    EXPECT_EQ(MeetingTimeFormatter::time(morning, newYork, true), u"03:05"_s);
    EXPECT_EQ(plainSpaces(MeetingTimeFormatter::time(morning, newYork, false)), u"3:05 AM"_s);
    // configure() then format() is the same.
    MeetingTimeFormatter::configure(berlin, true);
    EXPECT_EQ(MeetingTimeFormatter::format(morning.addSecs(3600 * 14 + 25 * 60)), u"23:30"_s);

    // A locale whose short time is 24-hour gives it without the flag, too.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(MeetingTimeFormatter::time(morning, berlin, false), u"09:05"_s);
    EXPECT_EQ(MeetingTimeFormatter::time(morning, berlin, true), u"09:05"_s);

    // The C locale (LANG=C or C.UTF-8) has seconds in its short time; a meeting time shows none.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(MeetingTimeFormatter::time(morning.addSecs(33), newYork, false), u"03:05"_s);
}

TEST_F(MeetingTimeFormatterTest, DayTitlesAndLabels)
{
    const Instant monday = wall(QDate(2026, 1, 5), 10, 0, berlin);
    EXPECT_EQ(MeetingTimeFormatter::sectionTitle(monday, berlin), u"Monday, January 5"_s);
    // The long title never uses a relative word, even for today.
    EXPECT_EQ(MeetingTimeFormatter::sectionTitle(monday, berlin), u"Monday, January 5"_s);
    // 00:30 on Tuesday in Berlin is still Monday in New York.
    EXPECT_EQ(MeetingTimeFormatter::sectionTitle(wall(QDate(2026, 1, 6), 0, 30, berlin), newYork),
              u"Monday, January 5"_s);

    const struct {
        Instant date;
        QString expected;
    } cases[] = {
        {wall(QDate(2026, 1, 5), 23, 59, berlin), u"Today"_s},
        {wall(QDate(2026, 1, 5), 0, 0, berlin), u"Today"_s},
        {wall(QDate(2026, 1, 6), 0, 0, berlin), u"Tomorrow"_s},
        {wall(QDate(2026, 1, 6), 23, 59, berlin), u"Tomorrow"_s},
        {wall(QDate(2026, 1, 4), 8, 0, berlin), u"Yesterday"_s},
        {wall(QDate(2026, 1, 7), 9, 0, berlin), u"Wed, Jan 7"_s},
        {wall(QDate(2026, 1, 3), 9, 0, berlin), u"Sat, Jan 3"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingTimeFormatter::dayLabel(c.date, monday, berlin), c.expected) << c.expected.toStdString();
}

TEST_F(MeetingTimeFormatterTest, RelativeDaysFollowTheZonePassedAroundMidnight)
{
    // 23:00 on 5 January in Kiritimati (UTC+14) is 10:00 in Berlin; 00:30 on the 6th there is
    // 11:30 the same morning in Berlin.
    const Instant now = wall(QDate(2026, 1, 5), 23, 0, kiritimati);
    const Instant justAfterMidnight = wall(QDate(2026, 1, 6), 0, 30, kiritimati);
    EXPECT_EQ(MeetingTimeFormatter::relativeDay(justAfterMidnight, now, kiritimati), u"Tomorrow"_s);
    EXPECT_EQ(MeetingTimeFormatter::relativeDay(justAfterMidnight, now, berlin), u"Today"_s);
    EXPECT_EQ(MeetingTimeFormatter::dayLabel(justAfterMidnight, now, kiritimati), u"Tomorrow"_s);
    // Two days ahead there has no relative word.
    const Instant twoDaysAhead = wall(QDate(2026, 1, 7), 0, 30, kiritimati);
    EXPECT_EQ(MeetingTimeFormatter::relativeDay(twoDaysAhead, now, kiritimati), std::nullopt);
    EXPECT_EQ(MeetingTimeFormatter::sectionTitle(twoDaysAhead, kiritimati), u"Wednesday, January 7"_s);
    // Across a change of daylight-saving time the calendar day still counts as one.
    const Instant beforeChange = wall(QDate(2026, 3, 28), 23, 30, berlin);
    EXPECT_EQ(MeetingTimeFormatter::relativeDay(wall(QDate(2026, 3, 29), 23, 30, berlin), beforeChange, berlin),
              u"Tomorrow"_s);
}

TEST(PanelText, SingleLine)
{
    EXPECT_EQ(PanelText::singleLine(u"Standup\nwith\r\nteam\tA\u2028B"), u"Standup with  team A B"_s);
    EXPECT_EQ(PanelText::singleLine(u"<b>x</b> & y"), u"<b>x</b> & y"_s);
    // Cut after whole characters: the flag stays one character.
    EXPECT_EQ(PanelText::singleLine(u"ab\U0001F1E9\U0001F1EAcd", 3), u"ab\U0001F1E9\U0001F1EA"_s);
    const QString huge(1'000'000, u'x');
    EXPECT_EQ(PanelText::singleLine(huge).size(), 400);
}

} // namespace
} // namespace vantory
