#include "Platform/Eds/EdsTestReads.h"
#include "Platform/Eds/EdsTestSupport.h"

#include "EdsSupport/EdsTestServices.h"
#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"
#include "TestSupport/BusMonitor.h"
#include "TestSupport/RecordingLogSink.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <csignal>
#include <dlfcn.h>

using namespace vantory;

namespace {

// Whether a process is held still (SIGSTOP): its state in the kernel's process table.
bool isHeldStill(uint pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows the last.
    const qsizetype closing = line.lastIndexOf(')');
    return closing >= 0 && line.mid(closing + 2, 1) == "T";
}

// A calendar factory of the test's own, with Helpers/HoldViewStart preloaded, which takes the
// factory's name on the bus from the one the bus started (the store's factories give their name up to
// another that asks for it). It ends with the test.
class HoldingFactory {
public:
    explicit HoldingFactory(const QStringList& program)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VANTORY_HOLD_VIEW_START));
        process_.setProcessEnvironment(environment);
        // However long the test goes between its clients.
        process_.start(program.first(), program.mid(1) + QStringList{QStringLiteral("--keep-running")});
        process_.waitForStarted(60000);
    }
    ~HoldingFactory()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(60000))
            process_.kill();
        process_.waitForFinished(60000);
    }
    HoldingFactory(const HoldingFactory&) = delete;
    HoldingFactory& operator=(const HoldingFactory&) = delete;

    bool ownsName(const QString& busName) const
    {
        return process_.state() == QProcess::Running
               && QDBusConnection::sessionBus().interface()->servicePid(busName).value() == uint(process_.processId());
    }
    // Whether it said `line` on its standard output by now.
    bool said(const QByteArray& line)
    {
        output_ += process_.readAllStandardOutput();
        return output_.contains(line + '\n');
    }
    QString output() const { return QString::fromUtf8(output_); }

private:
    QProcess process_;
    QByteArray output_;
};

} // namespace

// Registered with Helpers/FreezeAtViewRequest preloaded, on a private session of its own: the calendar
// factory is held still just after it opened the calendar and before the store watches it, so that the
// watch is the call it holds. The read answers at its deadline, and the calendar's thread gives the
// watch up then too: a later read asks the factory again. Once the factory goes on, the calendar is
// read.
TEST(EdsHeldWatchTests, AWatchTheFactoryHoldsIsGivenUpAtTheReadsDeadline)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    if (!dlsym(RTLD_DEFAULT, "vantory_freeze_at_view_request_loaded"))
        GTEST_FAIL() << "needs Helpers/FreezeAtViewRequest preloaded: run it through its CTest entry";
    QString error;
    const auto calendar = test::calendarWith(QStringLiteral("Watched late"), &error);
    ASSERT_TRUE(calendar) << error.toStdString();
    const QList<uint> factories = test::EdsTestServices::running(test::calendarFactory, true).values();
    ASSERT_FALSE(factories.isEmpty()) << "no calendar factory runs";
    QStringList pids;
    for (const uint pid : factories)
        pids.append(QString::number(pid));

    auto store = std::make_shared<EdsEventStore>(EdsTimeouts{std::chrono::seconds(20), std::chrono::seconds(3)});
    CalendarService service(store, nullptr, test::fixedReadClock);
    ASSERT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::granted);
    const auto read = [&] { return QCoro::waitFor(service.fetchMeetings(3, 1, true, true, true, {calendar->uid()})); };
    test::BusMonitor bus({QStringLiteral("type='method_call'")});
    ASSERT_TRUE(bus.waitUntilWatching(60000));

    qputenv("VANTORY_FREEZE_AT_VIEW_PIDS", pids.join(u' ').toLatin1());
    const CalendarFetchResult heldAtTheWatch = read();
    qunsetenv("VANTORY_FREEZE_AT_VIEW_PIDS");
    const bool held = std::all_of(factories.cbegin(), factories.cend(), isHeldStill);
    const auto releaseFactory = [&] {
        for (const uint pid : factories)
            ::kill(pid_t(pid), SIGCONT);
    };
    if (!held)
        releaseFactory();
    ASSERT_TRUE(held) << "the factory was not held still at the watch";
    EXPECT_EQ(heldAtTheWatch.coverage, CalendarReadCoverage::nothing());
    ASSERT_TRUE(test::seenUpToNow(bus));
    ASSERT_EQ(test::openCalls(bus.messages()), 1) << bus.describe().toStdString();
    const int opening = test::factoryCalls(bus.messages());

    // The calendar's thread lets go of the watch at the read's deadline too: a later read opens the
    // calendar afresh, which a thread still waiting on the watch would not let it do.
    CalendarFetchResult later;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            later = read();
            return test::seenUpToNow(bus) && test::factoryCalls(bus.messages()) > opening;
        },
        20000))
        << "no later read asked the factory again\n"
        << bus.describe().toStdString();
    EXPECT_EQ(later.coverage, CalendarReadCoverage::nothing());

    QSignalSpy changed(store.get(), &EdsEventStore::storeChanged);
    releaseFactory();
    // The open under way answers now: the calendar is read and watched, and the store says so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 60000)) << "the late answer was not reported";
    const CalendarFetchResult after = read();
    EXPECT_EQ(test::titles(after.meetings), QStringList{"Watched late"});
    EXPECT_EQ(after.coverage, (CalendarReadCoverage{{calendar->uid()}, true}));
}

// A started view of a calendar takes what the calendar holds on a thread of its own, and an event
// created before it has is among those contents, which the view does not report, nor the event
// afterwards. Here the factory holds the store's view until an event is created after the view
// started, which the test does once the read ended: an event added after a read that said it read the
// calendar is reported, or the read did not say so and the calendar stands as it last gave itself.
// Once the view has taken the calendar's contents, the calendar is read with the event added.
TEST(EdsHeldWatchTests, ACalendarIsSaidReadOnlyOnceItsWatchHasTakenWhatItHolds)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    QString error;
    // Made before the test's own factory starts, which therefore has no change of its own to report.
    const auto calendar = test::calendarWith(QStringLiteral("Standup"), &error);
    ASSERT_TRUE(calendar) << error.toStdString();
    const QString factoryName = test::factoryBusName();
    ASSERT_FALSE(factoryName.isEmpty()) << "the bus cannot start a calendar factory";
    const QStringList program = test::EdsTestServices::program(factoryName);
    ASSERT_FALSE(program.isEmpty()) << "no service file says what the bus starts for " << factoryName.toStdString();
    HoldingFactory factory(program);
    ASSERT_TRUE(QTest::qWaitFor([&] { return factory.ownsName(factoryName); }, 60000))
        << "the test's own factory did not take the name " << factoryName.toStdString() << ":\n"
        << factory.output().toStdString();
    // The test's own client died with the factory that gave the name up.
    ASSERT_TRUE(calendar->reconnect(&error)) << error.toStdString();

    auto store = std::make_shared<EdsEventStore>(EdsTimeouts{std::chrono::seconds(20), std::chrono::seconds(3)});
    CalendarService service(store, nullptr, test::fixedReadClock);
    ASSERT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::granted);
    const CalendarFetchResult first = QCoro::waitFor(service.fetchMeetings(3, 1, true, true, true, {calendar->uid()}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return factory.said("a view waits to take the calendar's contents"); }, 60000))
        << "the store's watch never started a view in the test's own factory:\n"
        << factory.output().toStdString();
    const bool saidRead = first.coverage.readCalendarIDs.contains(calendar->uid());
    if (!saidRead) {
        EXPECT_EQ(test::titles(first.meetings), QStringList()) << "a calendar not read stands as it last gave itself";
    }

    QSignalSpy changed(store.get(), &EdsEventStore::storeChanged);
    ASSERT_TRUE(calendar->add({QStringLiteral("BEGIN:VEVENT\nUID:review-1\nSUMMARY:Review\n"
                                              "DTSTART:20250304T150000Z\nDTEND:20250304T153000Z\nEND:VEVENT")},
                              &error))
        << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return factory.said("the view takes them after an event was created"); }, 60000))
        << factory.output().toStdString();
    if (saidRead) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 60000))
            << "an event added after a read that said it read the calendar was not reported";
    }
    // A store of its own, whose read does not give up however loaded the machine.
    auto later = std::make_shared<EdsEventStore>();
    CalendarService laterService(later, nullptr, test::fixedReadClock);
    ASSERT_EQ(QCoro::waitFor(laterService.requestAccessIfNeeded()), CalendarAccess::granted);
    const CalendarFetchResult read =
        QCoro::waitFor(laterService.fetchMeetings(3, 1, true, true, true, {calendar->uid()}));
    EXPECT_EQ(test::titles(read.meetings), (QStringList{"Standup", "Review"}));
    EXPECT_EQ(read.coverage, (CalendarReadCoverage{{calendar->uid()}, true}));
}
