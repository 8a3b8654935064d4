/*
 * Checks the steps that turn a TZID into something usable: reading offset text, looking up system
 * and Windows zone names, and falling back to fixed offsets taken from VTIMEZONE definitions. The
 * fall-back collects observances with sortable start keys, and a value then picks the offset in
 * force at its own time. Fall-backs are logged once per process for a TZID, which is state shared
 * between tests, so the fixture resets it around each one.
 */
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneResolver.h"
#include "ICSZoneFixtures.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"
#include "LauncherCore/CalendarLinks/Zones/ICSWindowsZones.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QSet>

namespace vantory {
namespace {

using test::observance;

// The form is a sign followed by exactly four or six digits, with white space allowed just
// outside. The sign covers the whole sum: "+0530" is 5 * 3600 + 30 * 60 = 19800, and "-000030" is
// -30. Values such as "+2500" pass here and are turned away later, when a zone has to be made from
// them.
TEST(ICSTimeZoneResolver, ParseOffset)
{
    struct Case {
        const char* text;
        std::optional<int> seconds;
    };
    const Case cases[] = {
        {"+0530", 19800},
        {"-0800", -28800},
        {"+053015", 19815},
        {"-000030", -30},
        {" \t+0100\t ", 3600},
        {"+2500", 90000},
        {"+0099", 5940}, // no range test here
        {"0530", std::nullopt},
        {"+5:30", std::nullopt},
        {"+05300", std::nullopt},
        {"+05:30", std::nullopt},
        {"+053", std::nullopt},
        {"+05301500", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"\xE2\x88\x92"
         "0500",
         std::nullopt}, // a minus sign, not a hyphen
        {"+05 0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Decoding as UTF-8 makes the three bytes of the minus sign arrive as one character, which
        // is what the case is meant to test.
        EXPECT_EQ(ICSTimeZoneResolver::parseOffset(QString::fromUtf8(c.text)), c.seconds);
    }
}

TEST(ICSTimeZoneResolver, WindowsNamesByExactKey)
{
    // The table and the map built from it must have the same size; a name listed twice would
    // shrink the map and break the second check.
    const auto rows = icsWindowsZoneRows();
    EXPECT_EQ(rows.size(), 142u);
    EXPECT_EQ(icsWindowsZones().size(), 142); // each name once
    // Every target is a zone this system can load, whether or not Qt lists it.
    for (const ICSWindowsZoneRow& row : rows) {
        const std::optional<QTimeZone> zone = ICSTimeZoneResolver::knownZone(row.windowsName);
        // Stops here on failure because the zone is dereferenced below, and names the row, since
        // there is no trace in this loop.
        ASSERT_TRUE(zone.has_value()) << row.windowsName.toString().toStdString();
        // "UTC" is itself a zone name and never reaches the table.
        if (row.windowsName != u"UTC") {
            EXPECT_EQ(zone->id(), row.zoneIdentifier.toLatin1());
        }
    }

    struct Case {
        const char* tzid;
        std::optional<QByteArray> id;
    };
    // The lookup neither folds case nor trims, so the lower-case name and the one with a trailing
    // space find nothing. "UTC-02" maps to Etc/GMT+2 because Etc names count westward offsets as
    // positive. Older identifiers such as Asia/Calcutta are expected back as written, not replaced
    // by a newer alias.
    const Case cases[] = {
        {"W. Europe Standard Time", QByteArray("Europe/Berlin")},
        {"Eastern Standard Time", QByteArray("America/New_York")},
        {"Central Standard Time (Mexico)", QByteArray("America/Mexico_City")},
        {"India Standard Time", QByteArray("Asia/Calcutta")},
        {"FLE Standard Time", QByteArray("Europe/Kiev")},
        {"UTC-02", QByteArray("Etc/GMT+2")},
        {"Europe/Berlin", QByteArray("Europe/Berlin")},
        {"w. europe standard time", std::nullopt},
        {"W. Europe Standard Time ", std::nullopt},
        {"W. Europe Daylight Time", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tzid);
        const std::optional<QTimeZone> zone = ICSTimeZoneResolver::knownZone(QString::fromLatin1(c.tzid));
        EXPECT_EQ(zone ? std::optional(zone->id()) : std::nullopt, c.id);
    }
}

// Resets the once-per-process record on both sides of a test: before, so that an earlier test
// can't silence an expected message, and after, so that names logged here don't silence later
// ones.
class ICSFixedOffsetFallbackTest : public ::testing::Test {
protected:
    void SetUp() override { ICSLogOnce::resetForTesting(); }
    void TearDown() override { ICSLogOnce::resetForTesting(); }

    static QList<ICSComponent> definitions(const QByteArray& vtimezones) { return test::calendar(vtimezones).children; }
    // Lets a missing result be compared and printed as an empty list instead of being
    // dereferenced. Where absence itself matters, the tests compare with nullopt directly.
    static QList<ICSFixedOffsets::Observance> observancesOf(const std::optional<ICSFixedOffsets>& offsets)
    {
        return offsets ? offsets->observances : QList<ICSFixedOffsets::Observance>{};
    }

    test::ScopedLogCapture log;
};

TEST_F(ICSFixedOffsetFallbackTest, StandardObservancesSortedByStart)
{
    // Written out of order, over two definitions of one name; DAYLIGHT is never used when a
    // definition has STANDARD.
    const QByteArray first =
        test::vtimezone("Old", observance("STANDARD", "20110327T020000", "", "+0300", "+0400")
                                   + observance("DAYLIGHT", "19960331T020000", "", "+0300", "+0400")
                                   + observance("STANDARD", "19961027T030000", "", "+0400", "+0300"));
    // The middle observance has no DTSTART, so its key is 0 and it sorts first. The last one has
    // an offset of 25 hours and is left out without affecting the others.
    const QByteArray second =
        test::vtimezone("Old", observance("STANDARD", "20141026T020000", "", "+0400", "+0300")
                                   + "BEGIN:STANDARD\nTZOFFSETTO:+0200\nEND:STANDARD\n"
                                   + observance("STANDARD", "20000101T000000", "", "+0300", "+2500"));
    const std::optional<ICSFixedOffsets> offsets =
        ICSTimeZoneResolver::fixedOffsets(u"Old", definitions(first + second));
    // Keys are local start times written as one decimal number, yyyyMMddhhmmss, so ordering by
    // number is ordering by time. Offsets are in seconds: +0200 is 7200, +0300 is 10800 and +0400
    // is 14400.
    EXPECT_EQ(observancesOf(offsets),
              (QList<ICSFixedOffsets::Observance>{
                  {0, 7200}, {19961027030000, 10800}, {20110327020000, 14400}, {20141026020000, 10800}}));
    // The message names the offset of the latest observance, 10800 from 2014, although the list
    // holds others.
    EXPECT_EQ(log.messages(), QStringList{ICSTimeZoneResolver::fixedOffsetMessage(u"Old", 10800)});
    EXPECT_EQ(log.sink().lines().first().category, QStringLiteral("ics-timezone"));
    EXPECT_EQ(log.sink().lines().first().level, LogLevel::info);

    // Once per process per TZID, whatever the fall-back.
    EXPECT_FALSE(ICSTimeZoneResolver::fixedOffsets(u"Old", {}));
    EXPECT_EQ(log.messages().size(), 1);
}

// A definition without STANDARD contributes its first child alone, at that child's TZOFFSETTO. The
// yearly rule on it is ignored, and so is the second DAYLIGHT with +0300.
TEST_F(ICSFixedOffsetFallbackTest, WithoutStandardTheFirstChildCounts)
{
    const QByteArray daylightOnly = test::vtimezone(
        "D", observance("DAYLIGHT", "19700329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "+0100", "+0200")
                 + observance("DAYLIGHT", "19710329T020000", "", "+0100", "+0300"));
    EXPECT_EQ(observancesOf(ICSTimeZoneResolver::fixedOffsets(u"D", definitions(daylightOnly))),
              (QList<ICSFixedOffsets::Observance>{{19700329020000, 7200}}));
}

// Two definitions fail for different reasons, one through its size and one through a missing
// TZOFFSETTO. The result must then be nullopt and not an empty set of offsets.
TEST_F(ICSFixedOffsetFallbackTest, NoUsableOffsetMeansFloating)
{
    // 25 hours is beyond any zone the platform makes.
    const QByteArray unusable = test::vtimezone("Far", observance("STANDARD", "19700101T000000", "", "+0000", "+2500"))
                                + test::vtimezone("Far", "BEGIN:STANDARD\nDTSTART:19700101T000000\nEND:STANDARD\n");
    EXPECT_EQ(ICSTimeZoneResolver::fixedOffsets(u"Far", definitions(unusable)), std::nullopt);
    EXPECT_EQ(ICSTimeZoneResolver::fixedOffsets(u"Nothing", {}), std::nullopt);
    EXPECT_EQ(log.messages(), (QStringList{ICSTimeZoneResolver::floatingMessage(u"Far"),
                                           ICSTimeZoneResolver::floatingMessage(u"Nothing")}));
}

// Feeds may use private names as TZIDs, so the log shows a hash in place of the name. The offset
// is given in signed seconds.
TEST(ICSTimeZoneResolver, MessagesShowOnlyTheRedactedTzid)
{
    const QString hash = ICSLogOnce::redactedUID(u"My Private Zone");
    EXPECT_EQ(ICSTimeZoneResolver::fixedOffsetMessage(u"My Private Zone", -18000),
              "TZID #" + hash + " unknown; using fixed VTIMEZONE offset -18000s");
    EXPECT_EQ(ICSTimeZoneResolver::floatingMessage(u"My Private Zone"),
              "TZID #" + hash + " unknown and no usable VTIMEZONE; treating as floating");
}

TEST(ICSFixedOffsets, ChoosesTheOffsetInForceAtTheValue)
{
    // Starts are in ascending order, as fixedOffsets delivers them. The last start not later than
    // the value decides, and a value earlier than all of them takes the first offset.
    const ICSFixedOffsets offsets{{{19961027030000, 10800}, {20110327020000, 14400}, {20141026020000, 10800}}};
    struct Case {
        const char* label;
        std::optional<ICSDateComponents> at;
        int offset;
    };
    // A start counts as reached at its own second: 02:00:00 gives 14400, 01:59:59 still 10800. A
    // date without a time has the key of its midnight.
    const Case cases[] = {
        {"before the first start", ICSDateComponents{1990, 1, 1}, 10800},
        {"at a start exactly", ICSDateComponents{2011, 3, 27, true, 2, 0, 0}, 14400},
        {"a second before it", ICSDateComponents{2011, 3, 27, true, 1, 59, 59}, 10800},
        {"between", ICSDateComponents{2012, 6, 1}, 14400},
        {"after the last", ICSDateComponents{2024, 6, 1, true, 9, 0, 0}, 10800},
        {"no components: the last", std::nullopt, 10800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<QTimeZone> zone = offsets.zone(c.at);
        ASSERT_TRUE(zone.has_value());
        // The epoch serves as well as any other instant, because the zone has one offset for all
        // time.
        EXPECT_EQ(zone->offsetFromUtc(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)), c.offset);
    }
    EXPECT_EQ(ICSFixedOffsets{}.zone(ICSDateComponents{2024, 1, 1}), std::nullopt);
}

// Both overloads must give the same number for the same time, since starts come from text and
// values from components. The text form gathers digits and skips the rest, uses at most 14, fills
// a bare date with zeros, and gives 0 for fewer than 8 digits.
TEST(ICSFixedOffsets, SortKeys)
{
    struct Case {
        const char* text;
        qint64 key;
    };
    const Case cases[] = {
        {"20240701", 20240701000000},
        {"20240701T020000", 20240701020000},
        {" 20240701T020000Z\t", 20240701020000},
        {"2024-07-01T02:00:00", 20240701020000},
        {"20240701T0200001234", 20240701020000},
        {"2024070", 0},
        {"", 0},
        {"T", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ICSFixedOffsets::key(QString::fromLatin1(c.text)), c.key);
    }
    EXPECT_EQ(ICSFixedOffsets::key(ICSDateComponents{2024, 7, 1}), 20240701000000);
    EXPECT_EQ(ICSFixedOffsets::key(ICSDateComponents{2024, 7, 1, true, 2, 3, 4}), 20240701020304);
}

} // namespace
} // namespace vantory
