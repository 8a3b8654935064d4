/*
 * Checks the text form of an occurrence identifier: an event identifier, a dash, then the start in
 * whole seconds since the 2001 reference, as in "E1-600". The first three tests read such texts,
 * down to malformed and out-of-range ones; the last builds them with make and reads them back, so
 * writing and reading must agree. Event identifiers may hold dashes themselves and a start before
 * 2001 adds a minus sign, so many rows are about where the text is split.
 */
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

TEST(MeetingOccurrenceID, ReadsEventIdentifierAndStart)
{
    // The rows fit a split taken from the end: the last dash separates, unless another dash stands
    // right before it and is not the first character; then that one separates and the last is a
    // minus sign. So "E1---5" gives "E1-" and -5, while "--3600" gives "-" and 3600.
    const struct {
        const char* identifier;
        const char* eventIdentifier;
        qint64 seconds;
    } cases[] = {
        {"E1-600", "E1", 600},
        {"E1--3600", "E1", -3600},
        {"E1-0", "E1", 0},
        {"-3600", "", 3600}, // a dash first belongs to the event identifier
        {"--3600", "-", 3600},
        {"E1---5", "E1-", -5},
        {"ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F:abc@600-900", "ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F:abc@600",
         900},
        {"ics:U:uid%2D#2@-100--200", "ics:U:uid%2D#2@-100", -200},
        {"E1-9223372036854775807", "E1", std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        const QString identifier = QString::fromUtf8(c.identifier);
        const auto parsed = MeetingOccurrenceID::parse(identifier);
        // Leaves the test at the first row that fails to parse, because the next line dereferences
        // the optional.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->secondsSince2001, c.seconds);
        EXPECT_EQ(MeetingOccurrenceID::eventIdentifier(identifier), QString::fromUtf8(c.eventIdentifier));
    }
    EXPECT_EQ(MeetingOccurrenceID::startDate(u"E1-600"), Instant::fromSecondsSince2001(600));
    EXPECT_EQ(MeetingOccurrenceID::startDate(u"E1--3600"), Instant::fromSecondsSince2001(-3600));
}

TEST(MeetingOccurrenceID, TextWithoutAStartPartIsItsOwnEventIdentifier)
{
    // Only plain ASCII digits with an optional minus count as a start: a plus sign, a space or
    // Arabic-Indic digits spoil it. The last text holds the smallest qint64, which is refused
    // although the type could store it.
    for (const QString& identifier : QStringList{"E1-", "E1", "E1-12a", "E1-+5", "E1- 5", "E1-\u0661\u0662", "",
                                                 "E1-99999999999999999999", "E1--9223372036854775808"}) {
        SCOPED_TRACE(identifier.toStdString());
        EXPECT_EQ(MeetingOccurrenceID::parse(identifier), std::nullopt);
        EXPECT_EQ(MeetingOccurrenceID::startDate(identifier), std::nullopt);
        EXPECT_EQ(MeetingOccurrenceID::eventIdentifier(identifier), identifier);
    }
}

TEST(MeetingOccurrenceID, StartBeyondTheTimeRangeGivesNoDate)
{
    // Parses (the event identifier is found), but no millisecond instant holds that many seconds.
    EXPECT_EQ(MeetingOccurrenceID::startDate(u"E1-9223372036854775807"), std::nullopt);
    EXPECT_EQ(MeetingOccurrenceID::startDate(u"E1--9223372036854775807"), std::nullopt);
    EXPECT_EQ(MeetingOccurrenceID::eventIdentifier(u"E1-9223372036854775807"), u"E1");
}

TEST(MeetingOccurrenceID, RoundTripsWholeSecondsTruncatedTowardTheReference)
{
    // Sub-second parts are dropped toward the reference, not rounded down: 1,500 ms before it
    // becomes -1, where rounding down would give -2. Reading back can therefore differ from
    // startMs by up to 999 ms.
    const qint64 reference = Instant::referenceDateMSecs;
    const struct {
        qint64 startMs;
        const char* identifier;
        qint64 expectedMs;
    } cases[] = {
        {reference + 600'000, "E1-600", reference + 600'000},
        {reference - 3'600'000, "E1--3600", reference - 3'600'000},
        {reference - 500, "E1-0", reference}, // half a second before the reference
        {reference + 1'999, "E1-1", reference + 1'000},
        {reference - 1'500, "E1--1", reference - 1'000},
        {0, "E1--978307200", 0}, // the Unix epoch
        {-86'400'000, "E1--978393600", -86'400'000}, // 1969-12-31
        {reference + 2'000'000'000'000, "E1-2000000000", reference + 2'000'000'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        const QString identifier = MeetingOccurrenceID::make(u"E1", Instant::fromMSecsSinceEpoch(c.startMs));
        EXPECT_EQ(identifier, QString::fromUtf8(c.identifier));
        EXPECT_EQ(MeetingOccurrenceID::startDate(identifier), Instant::fromMSecsSinceEpoch(c.expectedMs));
        EXPECT_EQ(MeetingOccurrenceID::eventIdentifier(identifier), u"E1");
    }

    // A calendar-link event identifier with its escaped UID, ordinal and original start.
    const QString feed = "ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F:a%40b%2D#3@-7200";
    const Instant before2001 = Instant::fromSecondsSince2001(-3600);
    // The text now ends in "@-7200--3600": the dash inside the event identifier must survive, and
    // only the final pair is separator and sign.
    const QString id = MeetingOccurrenceID::make(feed, before2001);
    EXPECT_EQ(MeetingOccurrenceID::eventIdentifier(id), feed);
    EXPECT_EQ(MeetingOccurrenceID::startDate(id), before2001);
}

} // namespace
} // namespace vantory
