/*
 * Checks how an Instant, built from milliseconds since 1970, converts to seconds since 2001, to
 * QDateTime and to ISO 8601 text. The two conversions to whole seconds round differently before
 * their zero point: seconds since 2001 truncate toward zero, while the text rounds down.
 */
#include "SharedCore/Instant.h"
#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

using namespace vantory;

TEST(InstantTests, SecondsSince2001TruncateTowardZero)
{
    struct Case {
        qint64 msFromReference;
        qint64 seconds;
    };
    // -1500 ms gives -1, where rounding down would give -2, and everything from -999 to 999 gives
    // 0.
    const Case cases[] = {
        {0, 0}, {999, 0}, {1000, 1}, {-1, 0}, {-500, 0}, {-999, 0}, {-1000, -1}, {-1500, -1}, {-86'400'000, -86400},
    };
    for (const Case& c : cases) {
        const Instant instant = Instant::fromMSecsSinceEpoch(Instant::referenceDateMSecs + c.msFromReference);
        EXPECT_EQ(instant.secondsSince2001(), c.seconds) << c.msFromReference;
    }
    EXPECT_EQ(Instant::fromSecondsSince2001(-3600).secondsSince2001(), -3600);
}

TEST(InstantTests, DateTimeRoundTripKeepsMilliseconds)
{
    const Instant instant = Instant::fromMSecsSinceEpoch(1'741'080'600'123);
    const QDateTime berlin = instant.toDateTime(QTimeZone("Europe/Berlin"));
    // The instant is 09:30 UTC on 4 March 2025, when Berlin is still on winter time, one hour
    // ahead.
    EXPECT_EQ(berlin.time().hour(), 10);
    EXPECT_EQ(Instant::fromDateTime(berlin), instant);
    EXPECT_DOUBLE_EQ(instant.secondsTo(instant.addMSecs(1500)), 1.5);
}

TEST(Iso8601Tests, WritesUtcWholeSecondsFlooringFractions)
{
    struct Case {
        qint64 ms;
        const char* text;
    };
    // -500 ms rounds down to second -1, the last one of 1969; truncation would write
    // 1970-01-01T00:00:00Z.
    const Case cases[] = {
        {1'741'080'600'000, "2025-03-04T09:30:00Z"},
        {1'741'080'600'700, "2025-03-04T09:30:00Z"},
        {0, "1970-01-01T00:00:00Z"},
        {-500, "1969-12-31T23:59:59Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Iso8601::format(Instant::fromMSecsSinceEpoch(c.ms)), QString::fromLatin1(c.text)) << c.ms;
}

TEST(Iso8601Tests, ReadsOnlyTheStrictForm)
{
    EXPECT_EQ(Iso8601::parse(u"2025-03-04T09:30:00Z"), Instant::fromMSecsSinceEpoch(1'741'080'600'000));
    // The last second of a leap day is accepted, while February 30 below is refused rather than
    // carried over into March.
    EXPECT_EQ(Iso8601::parse(u"2024-02-29T23:59:59Z"), Instant::fromSecsSinceEpoch(1'709'251'199));
    // Each of these must give no value at all: parse neither trims the leading space nor pads
    // "3-4" to two digits.
    const char16_t* refused[] = {
        u"2025-03-04T09:30:00.5Z", // fraction
        u"2025-03-04T09:30:00+01:00", // offset
        u"2025-03-04T09:30:00", // no zone
        u"2025-03-04t09:30:00z", // lower case
        u"2025-02-30T09:30:00Z", // no such day
        u"2025-03-04T24:00:00Z", // hour out of range
        u"2025-03-04T09:60:00Z",      u"2025-3-4T09:30:00Z", u" 2025-03-04T09:30:00Z", u"",
    };
    for (const char16_t* text : refused)
        EXPECT_FALSE(Iso8601::parse(text).has_value()) << QString::fromUtf16(text).toStdString();
}
