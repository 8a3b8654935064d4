#include "Platform/Eds/EdsTestReads.h"
#include "Platform/Eds/EdsTestSupport.h"

#include "EdsSupport/EdsClientBus.h"
#include "EdsSupport/EdsServiceHold.h"
#include "EdsSupport/EdsTestServices.h"
#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/BusMonitor.h"
#include "TestSupport/RecordingLogSink.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

using namespace vantory;
using vantory::test::EdsTestCalendar;

namespace {

using test::calendarFactory;
using test::calendarWith;
using test::factoryBusName;
using test::fetchTitles;
using test::openCalls;
using test::titles;

const CalendarServiceClock& fixedClock = test::fixedReadClock;

// A CalendarFactoryStandIn in line for the factory's name: it takes the name once those before it
// have ended, and ends the moment it is asked to open a calendar.
class FactoryStandIn {
public:
    explicit FactoryStandIn(const QString& busName)
    {
        process_.start(QStringLiteral(VANTORY_CALENDAR_FACTORY_STAND_IN), {busName});
        if (process_.waitForStarted(60000)) {
            while (!process_.canReadLine() && process_.waitForReadyRead(60000)) { }
        }
        answer_ = QString::fromUtf8(process_.readLine().trimmed());
    }
    ~FactoryStandIn()
    {
        // Closing its input ends one that was never asked.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000))
            process_.kill();
        process_.waitForFinished(60000);
    }
    FactoryStandIn(const FactoryStandIn&) = delete;
    FactoryStandIn& operator=(const FactoryStandIn&) = delete;

    bool isQueued() const { return answer_ == QLatin1String("queued"); }
    QString answer() const { return answer_; }
    // It was asked to open a calendar, and ended then.
    bool endedWhenAsked(int limitMSecs)
    {
        // (A wait for a process that has ended already says it timed out.)
        return (process_.state() == QProcess::NotRunning || process_.waitForFinished(limitMSecs))
               && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 3;
    }
    // When it was asked to open a calendar, in milliseconds of the machine's monotonic clock; nothing
    // before it has ended so.
    std::optional<qint64> askedAt()
    {
        if (!endedWhenAsked(0))
            return std::nullopt;
        const QString said = QString::fromUtf8(process_.readAllStandardOutput()).trimmed();
        bool read = false;
        const qint64 at = said.startsWith(u"asked at ") ? said.mid(9).toLongLong(&read) : 0;
        return read ? std::optional(at) : std::nullopt;
    }

private:
    QProcess process_;
    QString answer_;
};

// The read's call for the calendar's events, on its way to the factory held still.
bool readsFromHeldFactory(const QList<test::BusMonitor::Message>& seen, const test::EdsServiceHold& factory)
{
    return test::readsFromFactory(seen, factory.connections());
}

} // namespace

// Registered on a private session of its own: the calendar factory it stops leaves every client
// opened before dead, the test's own included. The bus starts the factory again on demand, as when
// it restarts in a user's session; the store opens its calendars afresh as soon as it sees their
// backend go, or in the read that finds them gone, and reads them in that same read, so that no
// reminder of that minute is missed.
TEST(EdsBackendRestartTests, CalendarsWhoseFactoryRestartedAreReadInTheSameRead)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    QString error;
    const auto personal = EdsTestCalendar::openPersonal(&error);
    ASSERT_TRUE(personal) << error.toStdString();
    ASSERT_TRUE(personal->add({QStringLiteral("BEGIN:VEVENT\nUID:standup-1\nSUMMARY:Standup\n"
                                              "DTSTART:20250304T080000Z\nDTEND:20250304T081500Z\nEND:VEVENT")},
                              &error))
        << error.toStdString();
    const auto work =
        EdsTestCalendar::create(QStringLiteral("Work"), QStringLiteral("#3584e4"), QStringLiteral("local"), &error);
    ASSERT_TRUE(work) << error.toStdString();
    ASSERT_TRUE(work->add({QStringLiteral("BEGIN:VEVENT\nUID:review-1\nSUMMARY:Review\n"
                                          "DTSTART:20250305T150000Z\nDTEND:20250305T160000Z\nEND:VEVENT")},
                          &error))
        << error.toStdString();

    auto store = std::make_shared<EdsEventStore>();
    CalendarService service(store, nullptr,
                            {[] { return *Iso8601::parse(QStringLiteral("2025-03-04T09:30:00Z")); },
                             [] { return QTimeZone("Europe/Berlin"); }});
    ASSERT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::granted);
    const QStringList uids{personal->uid(), work->uid()};
    const auto fetch = [&] {
        return titles(
            QCoro::waitFor(service.fetchMeetings(3, 1, true, true, true, {uids.begin(), uids.end()})).meetings);
    };
    const QStringList expected{"Standup", "Review"};
    // The first read opens the calendars.
    ASSERT_EQ(fetch(), expected);

    const struct {
        const char* name;
        int signal;
    } endings[] = {
        {"the factory stopped", SIGTERM},
        {"the factory killed", SIGKILL},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_FALSE(test::EdsTestServices::running(calendarFactory).isEmpty()) << "no calendar factory runs";
        // From before the stop: the store may open its calendars again as soon as it sees the factory go.
        test::ScopedLogCapture log;
        ASSERT_TRUE(test::EdsTestServices::stop(30000, &error, calendarFactory, ending.signal)) << error.toStdString();

        EXPECT_EQ(fetch(), expected);
        const QString lines = log.messages().join(u'\n');
        EXPECT_FALSE(lines.contains(u"skipped")) << lines.toStdString();
        // The store found each client dead, rather than a factory that had kept them.
        for (const QString& uid : uids)
            EXPECT_TRUE(lines.contains(QStringLiteral("Calendar %1 lost its backend").arg(uid))) << lines.toStdString();
    }
}

// The calendar factory ends while a read waits on it, and each factory that takes its name then ends
// the moment the read asks it to open the calendar, as one killed at that moment (or quitting on its
// own) does: the read opens the calendar again and again until a factory answers, and the calendar's
// meetings are in that read. It opens again at once, then after the first pause, then after twice
// that, rather than starting factory after factory in a busy loop: the pauses are read from the times
// the stand-ins were asked, on the clock every process shares, which a loaded machine only lengthens.
TEST(EdsBackendRestartTests, ACalendarWhoseFactoryEndsAgainWhileItIsOpenedIsStillReadInThatRead)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    QString error;
    const auto calendar = calendarWith(QStringLiteral("Retro"), &error);
    ASSERT_TRUE(calendar) << error.toStdString();
    const QString factoryName = factoryBusName();
    ASSERT_FALSE(factoryName.isEmpty()) << "the bus cannot start a calendar factory";
    auto store = std::make_shared<EdsEventStore>();
    CalendarService service(store, nullptr, fixedClock);
    ASSERT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::granted);
    const QStringList expected{"Retro"};
    ASSERT_EQ(fetchTitles(service, calendar->uid()), expected);

    const struct {
        const char* name;
        int standIns;
    } cases[] = {
        {"the factory that takes its place ends when asked", 1},
        {"two factories in turn end when asked", 2},
        {"three factories in turn end when asked", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<FactoryStandIn>> standIns;
        for (int i = 0; i < c.standIns; ++i) {
            standIns.push_back(std::make_unique<FactoryStandIn>(factoryName));
            ASSERT_TRUE(standIns.back()->isQueued()) << standIns.back()->answer().toStdString();
        }
        test::EdsServiceHold factory(test::EdsServiceHold::Service::calendarFactory);
        ASSERT_TRUE(factory.isHeld()) << factory.error().toStdString();
        test::BusMonitor bus({QStringLiteral("type='method_call'")});
        ASSERT_TRUE(bus.waitUntilWatching(60000));
        test::ScopedLogCapture log;

        QCoro::Task<CalendarFetchResult> reading = service.fetchMeetings(3, 1, true, true, true, {calendar->uid()});
        ASSERT_TRUE(bus.waitFor([&](const auto& seen) { return readsFromHeldFactory(seen, factory); }, 60000))
            << "the read never asked the factory:\n"
            << bus.describe().toStdString();
        factory.kill();
        const CalendarFetchResult read = QCoro::waitFor(reading);
        EXPECT_EQ(titles(read.meetings), expected);
        EXPECT_TRUE(read.coverage.readCalendarIDs.contains(calendar->uid())) << "the calendar read was not said read";
        std::optional<qint64> lastAsked;
        std::chrono::milliseconds pause = EdsTimeouts().reopenPause;
        for (const auto& standIn : standIns) {
            const std::optional<qint64> asked = standIn->askedAt();
            ASSERT_TRUE(asked) << "a factory in line was never asked to open the calendar";
            if (lastAsked) {
                EXPECT_GE(*asked - *lastAsked, pause.count()) << "an open again came without its pause";
                pause *= 2;
            }
            lastAsked = asked;
        }
        const QString lines = log.messages().join(u'\n');
        EXPECT_TRUE(lines.contains(QStringLiteral("Calendar %1 lost its backend").arg(calendar->uid())))
            << lines.toStdString();
        EXPECT_FALSE(lines.contains(u"skipped")) << lines.toStdString();
    }
}

// A read waits to open a calendar again, its factory and the one that took its place having ended:
// the store's stop ends that wait, and nothing is opened after it.
TEST(EdsBackendRestartTests, AReadWaitingToOpenACalendarAgainOpensNothingOnceTheStoreStops)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    QString error;
    const auto calendar = calendarWith(QStringLiteral("Planning"), &error);
    ASSERT_TRUE(calendar) << error.toStdString();
    const QString factoryName = factoryBusName();
    ASSERT_FALSE(factoryName.isEmpty()) << "the bus cannot start a calendar factory";
    // The pause before the next open outlasts the test: only the stop can end it.
    auto store = std::make_shared<EdsEventStore>(
        EdsTimeouts{std::chrono::seconds(20), std::chrono::hours(1), std::chrono::hours(1)});
    auto service = std::make_unique<CalendarService>(store, nullptr, fixedClock);
    ASSERT_EQ(QCoro::waitFor(service->requestAccessIfNeeded()), CalendarAccess::granted);
    ASSERT_EQ(fetchTitles(*service, calendar->uid()), QStringList{"Planning"});

    FactoryStandIn standIn(factoryName);
    ASSERT_TRUE(standIn.isQueued()) << standIn.answer().toStdString();
    test::EdsServiceHold factory(test::EdsServiceHold::Service::calendarFactory);
    ASSERT_TRUE(factory.isHeld()) << factory.error().toStdString();
    test::BusMonitor bus({QStringLiteral("type='method_call'")});
    ASSERT_TRUE(bus.waitUntilWatching(60000));
    test::ScopedLogCapture log;

    QCoro::Task<CalendarFetchResult> reading = service->fetchMeetings(3, 1, true, true, true, {calendar->uid()});
    ASSERT_TRUE(bus.waitFor([&](const auto& seen) { return readsFromHeldFactory(seen, factory); }, 60000))
        << "the read never asked the factory:\n"
        << bus.describe().toStdString();
    factory.kill();
    ASSERT_TRUE(standIn.endedWhenAsked(60000)) << "the factory in line was never asked to open the calendar";
    const QString again = QStringLiteral("Calendar %1 lost its backend again").arg(calendar->uid());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.messages().join(u'\n').contains(again); }, 60000))
        << log.messages().join(u'\n').toStdString();
    EXPECT_FALSE(reading.isReady()) << "the read did not wait to open the calendar again";

    store.reset();
    service->stop();
    const QString lines = log.messages().join(u'\n');
    EXPECT_FALSE(lines.contains(u"did not end")) << lines.toStdString();
    const CalendarFetchResult cutOff = QCoro::waitFor(reading);
    EXPECT_EQ(titles(cutOff.meetings), QStringList());
    // Cut off by the stop, the calendar was not read: its meetings have not gone.
    EXPECT_EQ(cutOff.coverage, CalendarReadCoverage::nothing());
    // A call on the store's own connection after the stop: what the store sent before it passed the
    // bus first.
    ASSERT_TRUE(test::EdsClientBus::roundTrip(QStringLiteral("org.freedesktop.DBus")));
    ASSERT_TRUE(bus.waitFor(
        [](const auto& seen) {
            return std::any_of(seen.cbegin(), seen.cend(), [](const test::BusMonitor::Message& message) {
                return message.type == QLatin1String("mc") && message.member == QLatin1String("Ping")
                       && message.destination == QLatin1String("org.freedesktop.DBus");
            });
        },
        60000))
        << bus.describe().toStdString();
    // The one open the stand-in was asked for, and none after it.
    EXPECT_EQ(openCalls(bus.messages()), 1) << bus.describe().toStdString();
}

// Another program restarts the calendar factory (it is stopped, and a client of its own starts it
// again): the store's watches died with it. The store opens its calendars again at once and watches
// them anew, saying that its calendars may have changed meanwhile, so that a change made after the
// restart is reported without another read.
TEST(EdsBackendRestartTests, CalendarsAreWatchedAnewAtOnceAfterTheirFactoryRestarted)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    QString error;
    const auto calendar = calendarWith(QStringLiteral("Watched"), &error);
    ASSERT_TRUE(calendar) << error.toStdString();
    auto store = std::make_shared<EdsEventStore>();
    CalendarService service(store, nullptr, fixedClock);
    ASSERT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::granted);
    // Reading opens the calendar and watches it.
    ASSERT_EQ(fetchTitles(service, calendar->uid()), QStringList{"Watched"});
    QSignalSpy changed(store.get(), &EdsEventStore::storeChanged);

    const struct {
        const char* name;
        int signal;
    } endings[] = {
        {"the factory stopped", SIGTERM},
        {"the factory killed", SIGKILL},
    };
    int added = 0;
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        test::ScopedLogCapture log;
        changed.clear();
        ASSERT_FALSE(test::EdsTestServices::running(calendarFactory, true).isEmpty()) << "no calendar factory runs";
        ASSERT_TRUE(test::EdsTestServices::stop(30000, &error, calendarFactory, ending.signal)) << error.toStdString();
        const QString reopened =
            QStringLiteral("Calendar %1 lost its backend and is opened again").arg(calendar->uid());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return log.messages().join(u'\n').contains(reopened) && !changed.isEmpty(); }, 60000))
            << "the store did not watch its calendar anew:\n"
            << log.messages().join(u'\n').toStdString();

        // The test's own client died with the factory too.
        ASSERT_TRUE(calendar->reconnect(&error)) << error.toStdString();
        changed.clear();
        ASSERT_TRUE(calendar->add({QStringLiteral("BEGIN:VEVENT\nUID:after-restart-%1\nSUMMARY:After restart\n"
                                                  "DTSTART:20260105T090000Z\nDTEND:20260105T100000Z\nEND:VEVENT")
                                       .arg(++added)},
                                  &error))
            << error.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 60000))
            << "a change made after the restart was not reported";
        EXPECT_FALSE(log.messages().join(u'\n').contains(u"skipped")) << log.messages().join(u'\n').toStdString();
    }
}

// A calendar factory frozen (SIGSTOP) past the reads' deadlines: each read answers by its deadline,
// whatever else still waits on the factory (the watch of the calendar it lets go, the open that the
// next read starts), without the calendar as read: its meetings stand as it last gave them. Both
// answer before a call made to the frozen factory before them is given up by D-Bus (after its default
// 25 s): nothing a read waits for outlasts its deadline by that much.
TEST(EdsBackendRestartTests, AFrozenFactoryHoldsNoReadPastItsDeadline)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    QString error;
    const auto calendar = calendarWith(QStringLiteral("Frozen"), &error);
    ASSERT_TRUE(calendar) << error.toStdString();
    const QString factoryName = factoryBusName();
    ASSERT_FALSE(factoryName.isEmpty()) << "the bus cannot start a calendar factory";
    auto store = std::make_shared<EdsEventStore>(EdsTimeouts{std::chrono::seconds(20), std::chrono::seconds(3)});
    CalendarService service(store, nullptr, fixedClock);
    ASSERT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::granted);
    const auto read = [&] { return QCoro::waitFor(service.fetchMeetings(3, 1, true, true, true, {calendar->uid()})); };
    // A loaded machine may open it only after a few tries, with so short a deadline.
    for (int tries = 0; tries < 10 && !read().coverage.readCalendarIDs.contains(calendar->uid()); ++tries) { }
    ASSERT_EQ(read().coverage, (CalendarReadCoverage{{calendar->uid()}, true})) << "the calendar was never read";

    test::EdsServiceHold factory(test::EdsServiceHold::Service::calendarFactory);
    ASSERT_TRUE(factory.isHeld()) << factory.error().toStdString();
    const QDBusPendingCall probe = QDBusConnection::sessionBus().asyncCall(
        QDBusMessage::createMethodCall(factoryName, QStringLiteral("/org/gnome/evolution/dataserver/CalendarFactory"),
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    test::ScopedLogCapture log;
    for (const char* when : {"the read that finds the factory frozen", "the read after it"}) {
        SCOPED_TRACE(when);
        const CalendarFetchResult fetched = read();
        EXPECT_EQ(titles(fetched.meetings), QStringList{"Frozen"});
        EXPECT_EQ(fetched.coverage, CalendarReadCoverage::nothing());
        EXPECT_FALSE(probe.isFinished())
            << "the read answered only after D-Bus gave up waiting for the frozen factory ("
            << probe.error().name().toStdString() << ")";
    }
    const QString lines = log.messages().join(u'\n');
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Calendar %1 did not answer in time and is skipped").arg(calendar->uid())))
        << lines.toStdString();
    factory.release();
}
