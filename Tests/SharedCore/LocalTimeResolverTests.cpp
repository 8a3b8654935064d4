#include "SharedCore/LocalTimeResolver.h"
#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <vector>

namespace vantory {
namespace {

struct WallTimeCase {
    const char* zone;
    QDate date;
    QTime time;
    const char* expectedUtc;
};

std::ostream& operator<<(std::ostream& out, const WallTimeCase& c)
{
    return out << c.zone << " " << c.date.toString(Qt::ISODate).toStdString() << " "
               << c.time.toString(Qt::ISODate).toStdString();
}

class LocalTimeResolverTest : public ::testing::TestWithParam<WallTimeCase> { };

TEST_P(LocalTimeResolverTest, ResolvesWallTime)
{
    const WallTimeCase& c = GetParam();
    const QTimeZone zone(c.zone);
    ASSERT_TRUE(zone.isValid());
    EXPECT_EQ(Iso8601::format(LocalTimeResolver::resolve(c.date, c.time, zone)), QLatin1String(c.expectedUtc));
}

INSTANTIATE_TEST_SUITE_P(GapsAndOverlaps, LocalTimeResolverTest,
                         ::testing::Values(
                             // Berlin: plain winter and summer times.
                             WallTimeCase{"Europe/Berlin", {2024, 1, 15}, {9, 0}, "2024-01-15T08:00:00Z"},
                             WallTimeCase{"Europe/Berlin", {2024, 7, 15}, {9, 0}, "2024-07-15T07:00:00Z"},
                             // Berlin spring gap 02:00-03:00 on 31 March 2024: the offset before the gap (+1).
                             WallTimeCase{"Europe/Berlin", {2024, 3, 31}, {1, 59, 59}, "2024-03-31T00:59:59Z"},
                             WallTimeCase{"Europe/Berlin", {2024, 3, 31}, {2, 0}, "2024-03-31T01:00:00Z"},
                             WallTimeCase{"Europe/Berlin", {2024, 3, 31}, {2, 30}, "2024-03-31T01:30:00Z"},
                             WallTimeCase{"Europe/Berlin", {2024, 3, 31}, {3, 0}, "2024-03-31T01:00:00Z"},
                             // Berlin autumn overlap 02:00-03:00 on 27 October 2024: the earlier instant (summer time).
                             WallTimeCase{"Europe/Berlin", {2024, 10, 27}, {1, 59}, "2024-10-26T23:59:00Z"},
                             WallTimeCase{"Europe/Berlin", {2024, 10, 27}, {2, 0}, "2024-10-27T00:00:00Z"},
                             WallTimeCase{"Europe/Berlin", {2024, 10, 27}, {2, 30}, "2024-10-27T00:30:00Z"},
                             WallTimeCase{"Europe/Berlin", {2024, 10, 27}, {3, 0}, "2024-10-27T02:00:00Z"},
                             // New York spring gap 02:00-03:00 on 10 March 2024 (offset before: -5).
                             WallTimeCase{"America/New_York", {2024, 3, 10}, {1, 30}, "2024-03-10T06:30:00Z"},
                             WallTimeCase{"America/New_York", {2024, 3, 10}, {2, 30}, "2024-03-10T07:30:00Z"},
                             WallTimeCase{"America/New_York", {2024, 3, 10}, {3, 0}, "2024-03-10T07:00:00Z"},
                             // New York autumn overlap 01:00-02:00 on 3 November 2024 (earlier: daylight time, -4).
                             WallTimeCase{"America/New_York", {2024, 11, 3}, {0, 59}, "2024-11-03T04:59:00Z"},
                             WallTimeCase{"America/New_York", {2024, 11, 3}, {1, 0}, "2024-11-03T05:00:00Z"},
                             WallTimeCase{"America/New_York", {2024, 11, 3}, {1, 30}, "2024-11-03T05:30:00Z"},
                             WallTimeCase{"America/New_York", {2024, 11, 3}, {2, 0}, "2024-11-03T07:00:00Z"},
                             // Midnight of a day and a plain summer time in New York.
                             WallTimeCase{"America/New_York", {2024, 1, 1}, {0, 0}, "2024-01-01T05:00:00Z"},
                             WallTimeCase{"America/New_York", {2024, 7, 4}, {12, 0}, "2024-07-04T16:00:00Z"},
                             // Samoa skipped 30 December 2011 whole: the day before's offset (-10) applies.
                             WallTimeCase{"Pacific/Apia", {2011, 12, 30}, {12, 0}, "2011-12-30T22:00:00Z"},
                             WallTimeCase{"UTC", {2024, 3, 31}, {2, 30}, "2024-03-31T02:30:00Z"}));

TEST(LocalTimeResolver, FixedOffsetZoneAndInvalidZone)
{
    const qint64 wall = 1'700'000'000'000;
    EXPECT_EQ(LocalTimeResolver::resolve(wall, QTimeZone(3600)).msecsSinceEpoch(), wall - 3'600'000);
    EXPECT_EQ(LocalTimeResolver::resolve(wall, QTimeZone()).msecsSinceEpoch(), wall);
}

TEST(LocalTimeResolver, WallTimeOfAnInstant)
{
    const QTimeZone berlin("Europe/Berlin");
    const auto wall = [](const char* iso) { return Iso8601::parse(QString::fromLatin1(iso))->msecsSinceEpoch(); };
    // Winter, summer, and both instants of the autumn overlap show their own wall time.
    EXPECT_EQ(LocalTimeResolver::wallMSecs(*Iso8601::parse(u"2024-01-15T08:00:00Z"), berlin),
              wall("2024-01-15T09:00:00Z"));
    EXPECT_EQ(LocalTimeResolver::wallMSecs(*Iso8601::parse(u"2024-07-15T07:00:00Z"), berlin),
              wall("2024-07-15T09:00:00Z"));
    EXPECT_EQ(LocalTimeResolver::wallMSecs(*Iso8601::parse(u"2024-10-27T00:30:00Z"), berlin),
              wall("2024-10-27T02:30:00Z"));
    EXPECT_EQ(LocalTimeResolver::wallMSecs(*Iso8601::parse(u"2024-10-27T01:30:00Z"), berlin),
              wall("2024-10-27T02:30:00Z"));
    EXPECT_EQ(LocalTimeResolver::localDay(*Iso8601::parse(u"2024-10-26T22:30:00Z"), berlin), 20023); // 27 October
    EXPECT_EQ(LocalTimeResolver::localDay(*Iso8601::parse(u"2024-10-26T22:30:00Z"), QTimeZone::utc()), 20022);
    EXPECT_EQ(LocalTimeResolver::localDay(*Iso8601::parse(u"1969-12-31T23:30:00Z"), berlin), 0);
    EXPECT_EQ(LocalTimeResolver::localDay(*Iso8601::parse(u"1969-12-31T23:30:00Z"), QTimeZone::utc()), -1);
    // Before 1970 too.
    EXPECT_EQ(LocalTimeResolver::wallMSecs(*Iso8601::parse(u"1960-01-01T00:00:00Z"), QTimeZone(-3600)),
              wall("1959-12-31T23:00:00Z"));
}

// The offsets are answered from each zone's transitions read once per span of time: they must be
// the zone's own on both sides of every transition, at span edges and across centuries, zones
// with half-hour and 45-minute offsets and with dropped or doubled days among them.
TEST(LocalTimeResolver, WallTimeMatchesTheZoneEverywhere)
{
    const auto expected = [](qint64 utc, const QTimeZone& zone) {
        return utc + qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC))) * 1000;
    };
    const QDateTime from(QDate(1880, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2120, 1, 1), QTime(0, 0), Qt::UTC);
    for (const char* name : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu",
                             "Pacific/Apia", "America/Sao_Paulo", "Europe/Dublin", "Asia/Tokyo", "Etc/GMT+5"}) {
        SCOPED_TRACE(name);
        const QTimeZone zone(name);
        ASSERT_TRUE(zone.isValid());
        std::vector<qint64> probes;
        for (const QTimeZone::OffsetData& transition : zone.transitions(from, to)) {
            const qint64 at = transition.atUtc.toMSecsSinceEpoch();
            for (const qint64 delta : {-86'400'000LL, -1LL, 0LL, 1LL, 3'600'000LL})
                probes.push_back(at + delta);
        }
        // Span edges (every 2^35 ms) and a spread of instants in between.
        for (qint64 edge = from.toMSecsSinceEpoch() >> 35; edge <= to.toMSecsSinceEpoch() >> 35; ++edge)
            for (const qint64 delta : {-1LL, 0LL, 1LL, 12'345'678'901LL})
                probes.push_back(edge * (qint64(1) << 35) + delta);
        // Every six hours where the listed transitions end and the zone's rule takes over, and
        // every five days over the whole range.
        for (QDateTime at(QDate(2035, 1, 1), QTime(0, 0), Qt::UTC); at.date().year() < 2042; at = at.addSecs(6 * 3600))
            probes.push_back(at.toMSecsSinceEpoch());
        for (qint64 utc = from.toMSecsSinceEpoch(); utc < to.toMSecsSinceEpoch(); utc += 5 * 86'400'000LL + 3'333'333)
            probes.push_back(utc);
        for (const qint64 utc : probes)
            ASSERT_EQ(LocalTimeResolver::wallMSecs(Instant::fromMSecsSinceEpoch(utc), zone), expected(utc, zone))
                << utc;
        // Going back and forth between zones keeps each one's own answers.
        const qint64 summer = Iso8601::parse(u"2024-07-01T12:00:00Z")->msecsSinceEpoch();
        EXPECT_EQ(LocalTimeResolver::wallMSecs(Instant::fromMSecsSinceEpoch(summer), zone), expected(summer, zone));
        EXPECT_EQ(LocalTimeResolver::wallMSecs(Instant::fromMSecsSinceEpoch(summer), QTimeZone::utc()), summer);
    }
}

} // namespace
} // namespace vantory
