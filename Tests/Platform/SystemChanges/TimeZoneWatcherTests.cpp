#include "Platform/SystemChanges/TimeZoneWatcher.h"
#include "Platform/SystemChanges/SystemChangeMonitor.h"

#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileSystemWatcher>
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
    // A watch of the test's own on the folder: the kernel gives both watches a change at once, and
    // the event loop's turn that hands it to this one hands it to the watcher's too.
    QFileSystemWatcher folder({etc.path()});
    QSignalSpy folderChanges(&folder, &QFileSystemWatcher::directoryChanged);

    // Another file of the folder changes: nothing, once the watcher has seen the folder change.
    QFile other(etc.filePath(u"hostname"_s));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("box\n");
    other.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !folderChanges.isEmpty(); }, 60'000)) << "the folder's change never came";
    EXPECT_EQ(changes.count(), 0);

    // The link is replaced as the system's tools do it: a new link renamed over the old one.
    const QString next = etc.filePath(u"localtime.new"_s);
    ASSERT_TRUE(QFile::link(u"/usr/share/zoneinfo/America/New_York"_s, next));
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::rename(next, link));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.count() >= 1; }, 60'000));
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
    // What the monitor would report at once (a queued signal, a descriptor ready from the start) it
    // reports in the event loop's first turn: the turn that handles an event posted now, at the latest.
    bool turned = false;
    QMetaObject::invokeMethod(
        &monitor, [&turned] { turned = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }, 60'000));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u"\n"_s).toStdString();
}

} // namespace
} // namespace vantory
