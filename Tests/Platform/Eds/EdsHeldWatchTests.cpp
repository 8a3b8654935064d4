#include "Platform/Eds/EdsTestReads.h"
#include "Platform/Eds/EdsTestSupport.h"

#include "EdsSupport/EdsTestServices.h"
#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"
#include "TestSupport/BusMonitor.h"
#include "TestSupport/RecordingLogSink.h"

#include <QFile>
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
