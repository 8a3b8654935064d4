#pragma once

#include <QtGlobal>

namespace vantory::CivilDate {

// Day arithmetic in the proleptic Gregorian calendar with a year 0 (year 0 is 1 BC), on day
// numbers counted from 1970-01-01 (day 0). QDate's Julian days skip year 0, so dates read from
// feeds ("0000" is a valid year there) are counted here instead.

struct YearMonthDay {
    qint64 year = 1970;
    int month = 1;
    int day = 1;
    friend bool operator==(const YearMonthDay&, const YearMonthDay&) = default;
};

// Division rounding toward negative infinity, and the remainder that goes with it (in 0 to b - 1
// for a positive b), so that days, months and years before the epoch or year 0 count alike.
constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// The weekday of a day number, 1 Sunday to 7 Saturday (day 0 was a Thursday).
constexpr int weekday(qint64 days)
{
    const int r = int(floorMod(days, 7));
    return r >= 3 ? r - 2 : r + 5;
}

// The day number of a wall-clock time counted in milliseconds like an epoch time.
constexpr qint64 dayOfWallMSecs(qint64 wallMSecs)
{
    return floorDiv(wallMSecs, 86'400'000);
}

constexpr bool isLeapYear(qint64 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// 28 to 31; 0 for a month outside 1-12.
constexpr int daysInMonth(qint64 year, int month)
{
    constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// The day number of a valid date; month and day are not checked.
constexpr qint64 daysFromCivil(qint64 year, int month, int day)
{
    // Count from 1 March of year 0 in 400-year eras so that the leap day is the last of its year.
    const qint64 y = month <= 2 ? year - 1 : year;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

constexpr YearMonthDay civilFromDays(qint64 days)
{
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

} // namespace vantory::CivilDate
