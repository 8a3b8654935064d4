#include "Platform/SystemChanges/TimeZoneWatcher.h"
#include "Platform/SystemChanges/SystemChangeMonitor.h"

#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// A bus connection that was never made: what a system without a system bus gives.
QDBusConnection noBus()
{
    return QDBusConnection(u"vantory-no-bus"_s);
}

TEST(TimeZoneWatcherTest, FollowsTheZoneLinkNotItsNeighbours)
{
    QTemporaryDir etc;
    ASSERT_TRUE(etc.isValid());
    const QString link = etc.filePath(u"localtime"_s);
    ASSERT_TRUE(QFile::link(u"/usr/share/zoneinfo/Europe/Berlin"_s, link));
    TimeZoneWatcher watcher(noBus(), link);
    EXPECT_FALSE(watcher.isWatchingBus());
    QSignalSpy changes(&watcher, &TimeZoneWatcher::timeZoneChanged);

    // Another file of the folder changes: nothing.
    QFile other(etc.filePath(u"hostname"_s));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("box\n");
    other.close();
    EXPECT_FALSE(changes.wait(300));

    // The link is replaced as the system's tools do it: a new link renamed over the old one.
    const QString next = etc.filePath(u"localtime.new"_s);
    ASSERT_TRUE(QFile::link(u"/usr/share/zoneinfo/America/New_York"_s, next));
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::rename(next, link));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.count() >= 1; }));
}

TEST(SystemChangeMonitorTest, WithoutSystemBusTheTimersAloneRunAndNothingIsLogged)
{
    test::ScopedLogCapture log;
    SystemChangeMonitor monitor(
        {.calendarStore = nullptr, .systemBus = noBus(), .localtime = u"/etc/localtime"_s, .clock = {}});
    QList<SystemChange> seen;
    monitor.start([&](SystemChange change) { seen.append(change); });
    EXPECT_FALSE(monitor.watchesWake());
    EXPECT_FALSE(monitor.watchesTimeZoneService());
    // Clock jumps are the kernel's to report, bus or not.
    EXPECT_TRUE(monitor.watchesClock());
    QTest::qWait(50);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u"\n"_s).toStdString();
}

} // namespace
} // namespace vantory
