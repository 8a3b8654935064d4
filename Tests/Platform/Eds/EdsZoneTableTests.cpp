#include "Platform/Eds/EdsTestSupport.h"

#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/QtPrinters.h"

#include <QMap>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace vantory;
using vantory::test::EdsTestCalendar;

namespace {

Instant at(const char* iso)
{
    return *Iso8601::parse(QString::fromLatin1(iso));
}

// One read of every calendar: the user's zone and the events' zone are both zones that zone.tab does
// not list, which libical adds to its table of built-in zones the first time they are looked up, and
// each round's are new to the process.
struct ZoneRound {
    const char* readZone;
    const char* eventZone;
    // 11:00 on 4 March, floating, in the read's zone.
    const char* floatingStart;
    // 10:00 on 4 March in the events' zone; the series goes on daily, its 5 March left out.
    const char* zonedStart;
};

const ZoneRound rounds[] = {
    {"Etc/GMT-2", "US/Eastern", "2025-03-04T09:00:00Z", "2025-03-04T15:00:00Z"},
    {"Asia/Calcutta", "Etc/GMT+3", "2025-03-04T05:30:00Z", "2025-03-04T13:00:00Z"},
    {"US/Pacific", "Asia/Katmandu", "2025-03-04T19:00:00Z", "2025-03-04T04:15:00Z"},
    {"Europe/Kiev", "Asia/Saigon", "2025-03-04T09:00:00Z", "2025-03-04T03:00:00Z"},
};

constexpr int calendarCount = 6;

QStringList eventsOf(const ZoneRound& round, int roundIndex, int calendar)
{
    const QString key = QStringLiteral("zone-%1-%2").arg(roundIndex).arg(calendar);
    const QString zone = QString::fromLatin1(round.eventZone);
    return {QStringLiteral("BEGIN:VEVENT\nUID:%1-zoned\nSUMMARY:Zoned %2\nDTSTART;TZID=%3:20250304T100000\n"
                           "DTEND;TZID=%3:20250304T103000\nRRULE:FREQ=DAILY;COUNT=3\n"
                           "EXDATE;TZID=%3:20250305T100000\nEND:VEVENT")
                .arg(key)
                .arg(calendar)
                .arg(zone),
            QStringLiteral("BEGIN:VEVENT\nUID:%1-floating\nSUMMARY:Floating %2\nDTSTART:20250304T110000\n"
                           "DTEND:20250304T113000\nEND:VEVENT")
                .arg(key)
                .arg(calendar)};
}

// Each meeting's title with the starts it came out at, in order.
QMap<QString, QList<Instant>> startsByTitle(const QList<Meeting>& meetings)
{
    QMap<QString, QList<Instant>> starts;
    for (const Meeting& meeting : meetings)
        starts[meeting.title()].append(meeting.startDate());
    for (QList<Instant>& list : starts)
        std::sort(list.begin(), list.end());
    return starts;
}

QString describe(const QMap<QString, QList<Instant>>& starts)
{
    QStringList lines;
    for (auto entry = starts.cbegin(); entry != starts.cend(); ++entry) {
        QStringList times;
        for (const Instant& start : entry.value())
            times.append(Iso8601::format(start));
        lines.append(entry.key() + QStringLiteral(": ") + times.join(u' '));
    }
    return lines.join(u'\n');
}

using ProbeCounter = long (*)();

ProbeCounter probeCounter(const char* name)
{
    return reinterpret_cast<ProbeCounter>(dlsym(RTLD_DEFAULT, name));
}

} // namespace

// Registered with Helpers/ZoneTableProbe preloaded, on a private session of its own: the probe keeps
// every lookup in libical's table of built-in zones open a few milliseconds and records whether
// another thread entered meanwhile. Several calendars, each read on a thread of its own, resolve
// zones that libical adds to that table (the user's zone, and their events' TZIDs inside libecal's
// expansion and libical's reading of the times and exceptions): no two threads are ever inside at
// once, and every event comes out at its instant.
TEST(EdsZoneTableTests, ZonesOutsideZoneTabReadBySeveralCalendarsAtOnceAreLookedUpOneThreadAtATime)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    const ProbeCounter calls = probeCounter("vantory_zone_table_probe_calls");
    const ProbeCounter overlaps = probeCounter("vantory_zone_table_probe_overlaps");
    if (!calls || !overlaps)
        GTEST_FAIL() << "needs Helpers/ZoneTableProbe preloaded: run it through its CTest entry";

    std::vector<std::unique_ptr<EdsTestCalendar>> calendars;
    QSet<QString> uids;
    for (int calendar = 0; calendar < calendarCount; ++calendar) {
        QString error;
        calendars.push_back(EdsTestCalendar::create(QStringLiteral("Zones %1").arg(calendar), QStringLiteral("#33d17a"),
                                                    QStringLiteral("local"), &error));
        ASSERT_TRUE(calendars.back()) << error.toStdString();
        uids.insert(calendars.back()->uid());
    }

    QTimeZone readZone;
    const CalendarServiceClock clock{[] { return at("2025-03-04T09:30:00Z"); }, [&] { return readZone; }};
    auto store = std::make_shared<EdsEventStore>(
        EdsTimeouts{std::chrono::seconds(60), std::chrono::seconds(120), std::chrono::milliseconds(100)});
    CalendarService service(store, nullptr, clock);
    ASSERT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::granted);

    for (int index = 0; index < int(std::size(rounds)); ++index) {
        const ZoneRound& round = rounds[index];
        SCOPED_TRACE(testing::Message() << "read in " << round.readZone << ", events in " << round.eventZone);
        readZone = QTimeZone(QByteArray(round.readZone));
        ASSERT_TRUE(readZone.isValid()) << "Qt does not know the zone " << round.readZone;
        QMap<QString, QList<Instant>> expected;
        for (int calendar = 0; calendar < calendarCount; ++calendar) {
            QString error;
            ASSERT_TRUE(calendars[calendar]->clear(&error)) << error.toStdString();
            ASSERT_TRUE(calendars[calendar]->add(eventsOf(round, index, calendar), &error)) << error.toStdString();
            const Instant zoned = at(round.zonedStart);
            expected.insert(QStringLiteral("Zoned %1").arg(calendar),
                            {zoned, Instant::fromMSecsSinceEpoch(zoned.msecsSinceEpoch() + 2 * 86'400'000)});
            expected.insert(QStringLiteral("Floating %1").arg(calendar), {at(round.floatingStart)});
        }

        const long callsBefore = calls();
        const CalendarFetchResult result = QCoro::waitFor(service.fetchMeetings(3, 1, true, true, true, uids));
        EXPECT_TRUE(result.coverage.isComplete) << result.coverage.readCalendarIDs.size() << " of " << calendarCount
                                                << " calendars read";
        EXPECT_EQ(describe(startsByTitle(result.meetings)), describe(expected));
        EXPECT_GT(calls(), callsBefore) << "the read looked no zone up through libical's table";
    }
    EXPECT_EQ(overlaps(), 0) << "of " << calls() << " lookups in libical's table of built-in zones, " << overlaps()
                             << " began while another thread was inside";
}
