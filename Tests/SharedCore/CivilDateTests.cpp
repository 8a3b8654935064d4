/*
 * Checks the arithmetic between civil dates and day numbers, where day 0 is 1970-01-01 and earlier
 * days are negative. Fixed dates pin down the numbering, QDate serves as a second opinion from
 * year 1 to 9999, and round trips cover years far beyond that. The same day numbers then feed the
 * weekday checks, which rely on division that rounds down for values below zero.
 */
#include "SharedCore/CivilDate.h"

#include <gtest/gtest.h>

#include <QDate>

namespace vantory {
namespace {

TEST(CivilDate, DayNumbersOfKnownDates)
{
    struct Case {
        qint64 year;
        int month;
        int day;
        qint64 days;
    };
    // Year 0 exists and is a leap year: it runs from -719528 to -719163, which is 366 days, and
    // 0001-01-01 follows at -719162.
    const Case cases[] = {
        {1970, 1, 1, 0},    {1969, 12, 31, -1},   {2000, 3, 1, 11017}, {2024, 2, 29, 19782}, {2001, 1, 1, 11323},
        {1, 1, 1, -719162}, {0, 12, 31, -719163}, {0, 1, 1, -719528},  {0, 2, 29, -719469},  {9999, 12, 31, 2932896},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(CivilDate::daysFromCivil(c.year, c.month, c.day), c.days);
        EXPECT_EQ(CivilDate::civilFromDays(c.days), (CivilDate::YearMonthDay{c.year, c.month, c.day}));
    }
}

TEST(CivilDate, AgreesWithQDateFromYearOneOn)
{
    // QDate counts the same proleptic Gregorian days after year 0; spot-check one day in every
    // 97 across the range the feeds can write.
    const qint64 first = CivilDate::daysFromCivil(1, 1, 1);
    const qint64 last = CivilDate::daysFromCivil(9999, 12, 31);
    for (qint64 days = first; days <= last; days += 97) {
        // 2440588 is the Julian day of 1970-01-01, so adding it turns a day number into the one
        // QDate takes.
        const QDate date = QDate::fromJulianDay(days + 2440588);
        const CivilDate::YearMonthDay ymd = CivilDate::civilFromDays(days);
        // An assertion stops at the first wrong day; the loop makes over 37,000 passes.
        ASSERT_EQ(ymd, (CivilDate::YearMonthDay{date.year(), date.month(), date.day()})) << days;
        ASSERT_EQ(CivilDate::daysFromCivil(ymd.year, ymd.month, ymd.day), days);
    }
}

TEST(CivilDate, MonthLengths)
{
    EXPECT_EQ(CivilDate::daysInMonth(2024, 2), 29);
    EXPECT_EQ(CivilDate::daysInMonth(2023, 2), 28);
    EXPECT_EQ(CivilDate::daysInMonth(2000, 2), 29);
    // 1900 divides by 100 but not by 400, so it is no leap year, while 2000 above is one.
    EXPECT_EQ(CivilDate::daysInMonth(1900, 2), 28);
    EXPECT_EQ(CivilDate::daysInMonth(0, 2), 29);
    EXPECT_EQ(CivilDate::daysInMonth(2024, 4), 30);
    EXPECT_EQ(CivilDate::daysInMonth(2024, 12), 31);
    EXPECT_EQ(CivilDate::daysInMonth(2024, 13), 0);
}

TEST(CivilDate, FloorDivisionWeekdaysAndWallDays)
{
    EXPECT_EQ(CivilDate::floorDiv(7, 2), 3);
    // The built-in division would truncate -3.5 to -3; floorDiv rounds down to -4.
    EXPECT_EQ(CivilDate::floorDiv(-7, 2), -4);
    EXPECT_EQ(CivilDate::floorDiv(-8, 2), -4);
    // The remainder takes the divisor's sign: -7 is -1 times 12 plus 5, where the built-in % gives
    // -7.
    EXPECT_EQ(CivilDate::floorMod(-7, 12), 5);
    EXPECT_EQ(CivilDate::floorMod(-12, 12), 0);
    EXPECT_EQ(CivilDate::floorMod(13, 12), 1);

    // 1 Sunday to 7 Saturday, before and after the epoch and year 0.
    EXPECT_EQ(CivilDate::weekday(0), 5); // 1970-01-01, Thursday
    EXPECT_EQ(CivilDate::weekday(-1), 4); // Wednesday
    EXPECT_EQ(CivilDate::weekday(CivilDate::daysFromCivil(2024, 3, 31)), 1); // Sunday
    EXPECT_EQ(CivilDate::weekday(CivilDate::daysFromCivil(1997, 8, 5)), 3); // Tuesday
    EXPECT_EQ(CivilDate::weekday(CivilDate::daysFromCivil(0, 1, 1)), 7); // Saturday
    // The Gregorian calendar repeats every 400 years, which is 146097 days or exactly 20871 weeks.
    // These years lie 1002000 apart, 2505 such cycles, so their weekdays match.
    EXPECT_EQ(CivilDate::weekday(CivilDate::daysFromCivil(-1000000, 1, 1)),
              CivilDate::weekday(CivilDate::daysFromCivil(2000, 1, 1)));
    // QDate counts Monday as 1 to Sunday as 7; % 7 + 1 turns Sunday into 1 and Saturday from 6
    // into 7.
    for (qint64 days = -20; days <= 20; ++days)
        EXPECT_EQ(CivilDate::weekday(days), QDate::fromJulianDay(days + 2440588).dayOfWeek() % 7 + 1) << days;

    EXPECT_EQ(CivilDate::dayOfWallMSecs(0), 0);
    EXPECT_EQ(CivilDate::dayOfWallMSecs(86'399'999), 0);
    // One millisecond before midnight belongs to the day before; truncation would put it in day 0.
    EXPECT_EQ(CivilDate::dayOfWallMSecs(-1), -1);
    EXPECT_EQ(CivilDate::dayOfWallMSecs(-86'400'000), -1);
    EXPECT_EQ(CivilDate::dayOfWallMSecs(-86'400'001), -2);

    // Far years still round-trip, negative ones included.
    for (const qint64 year : {-1000000LL, -401LL, -1LL, 1000000LL}) {
        const qint64 days = CivilDate::daysFromCivil(year, 2, 28);
        EXPECT_EQ(CivilDate::civilFromDays(days), (CivilDate::YearMonthDay{year, 2, 28})) << year;
        // February 29 lies between the two dates only in a leap year. Both million years divide by
        // 400 and give 2; -401 and -1 give 1.
        EXPECT_EQ(CivilDate::daysFromCivil(year, 3, 1) - days, CivilDate::isLeapYear(year) ? 2 : 1) << year;
    }
}

} // namespace
} // namespace vantory
