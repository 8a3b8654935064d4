#include "LauncherCore/CalendarLinks/Feeds/FeedHorizon.h"
#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

Instant at(const char* text)
{
    return *Iso8601::parse(QString::fromLatin1(text));
}

TEST(FeedHorizon, RunsFromFourteenDaysBeforeTodayToSixtyThreeDaysAfterAndWidensToTheWindow)
{
    const QTimeZone berlin("Europe/Berlin");
    // 23:30 UTC on 1 December is already 2 December in Berlin.
    const Instant now = at("2025-12-01T23:30:00Z");
    const DateInterval inside{now, now.addSecs(86400)};
    const DateInterval expected{at("2025-11-17T23:00:00Z"), at("2026-02-02T23:00:00Z")};
    EXPECT_EQ(FeedHorizon::covering(inside, now, berlin), expected);
    EXPECT_TRUE(FeedHorizon::covers(expected, inside));

    const DateInterval wide{at("2025-10-01T00:00:00Z"), at("2026-06-01T00:00:00Z")};
    EXPECT_EQ(FeedHorizon::covering(wide, now, berlin), wide);
    EXPECT_FALSE(FeedHorizon::covers(expected, wide));
    // Over the change to summer time the days stay whole days of the zone.
    const DateInterval spring = FeedHorizon::covering({at("2026-03-20T12:00:00Z"), at("2026-03-20T12:00:00Z")},
                                                      at("2026-03-20T12:00:00Z"), berlin);
    EXPECT_EQ(spring.end, at("2026-05-21T22:00:00Z"));
    EXPECT_EQ(FeedHorizon::year(now, berlin), 2025);
    EXPECT_EQ(FeedHorizon::year(at("2025-12-31T23:30:00Z"), berlin), 2026);
}

TEST(FeedHorizon, FindsOccurrencesThatTouchTheWindow)
{
    FeedWork::Ready ready;
    ready.events = {ICSEvent{}, ICSEvent{}, ICSEvent{}};
    ready.digests = {nullptr, nullptr, nullptr};
    const Instant base = at("2025-12-01T00:00:00Z");
    // A three-day event that began before the window, an instant event, an hour-long one.
    ready.occurrences = {
        {base.addSecs(-2 * 86400), base.addSecs(86400), std::nullopt, 0, false},
        {base.addSecs(3600), base.addSecs(3600), std::nullopt, 1, false},
        {base.addSecs(7200), base.addSecs(10800), std::nullopt, 2, false},
    };
    ready.longest = 3 * 86400;
    const auto events = [&](Instant start, Instant end) {
        QList<qint64> starts;
        for (const ICSOccurrence& occurrence : FeedHorizon::occurrences(ready, {start, end}))
            starts.append(base.msecsTo(occurrence.start) / 1000);
        return starts;
    };
    EXPECT_EQ(events(base, base.addSecs(86400)), (QList<qint64>{-2 * 86400, 3600, 7200}));
    // A window that ends at the instant event leaves it out; one that starts at it keeps it.
    EXPECT_EQ(events(base.addSecs(1800), base.addSecs(3600)), (QList<qint64>{-2 * 86400}));
    EXPECT_EQ(events(base.addSecs(3600), base.addSecs(5400)), (QList<qint64>{-2 * 86400, 3600}));
    EXPECT_EQ(events(base.addSecs(86400), base.addSecs(2 * 86400)), QList<qint64>{});
}

} // namespace
} // namespace vantory
