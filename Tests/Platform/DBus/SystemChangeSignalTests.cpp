#include "Platform/SystemChanges/DesktopRefreshTriggers.h"
#include "Platform/SystemChanges/SleepWatcher.h"
#include "Platform/SystemChanges/TimeZoneWatcher.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// The login manager and the time-date service stand on the private session bus here: one
// connection owns the service's name, another sends the same signals without owning it.
class SystemChangeSignalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VANTORY_PRIVATE_SESSION_BUS"))
            GTEST_SKIP() << "runs only inside the private session bus that CTest starts for it";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(u"owner"_s);
        QDBusConnection::disconnectFromBus(u"imposter"_s);
    }

    static QDBusConnection connection(const QString& name)
    {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }
    static void own(QDBusConnection& bus, const char* service)
    {
        ASSERT_TRUE(bus.registerService(QLatin1String(service)));
    }
    static void send(QDBusConnection& bus, const char* path, const char* interface, const QString& name,
                     const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(QLatin1String(path), QLatin1String(interface), name);
        message.setArguments(arguments);
        ASSERT_TRUE(bus.send(message));
    }
};

TEST_F(SystemChangeSignalTest, WakeComesOnlyFromTheLoginManagerAfterSleep)
{
    QDBusConnection owner = connection(u"owner"_s);
    QDBusConnection imposter = connection(u"imposter"_s);
    own(owner, SleepWatcher::service);
    SleepWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.isActive());
    QSignalSpy wakes(&watcher, &SleepWatcher::didWake);

    send(imposter, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {false});
    send(owner, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {true});
    EXPECT_FALSE(wakes.wait(300));
    send(owner, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {false});
    ASSERT_TRUE(wakes.wait(5000));
    QTest::qWait(100);
    EXPECT_EQ(wakes.count(), 1);
}

TEST_F(SystemChangeSignalTest, FeedRefreshWakeWatchReportsTheLoginManagersWakesUntilDestroyed)
{
    QDBusConnection owner = connection(u"owner"_s);
    QDBusConnection imposter = connection(u"imposter"_s);
    own(owner, SleepWatcher::service);
    int wakes = 0;
    std::unique_ptr<QObject> watch =
        desktopRefreshTriggers(QDBusConnection::sessionBus()).observeWake([&wakes] { ++wakes; });

    send(imposter, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {false});
    send(owner, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes > 0; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(wakes, 1);

    watch.reset();
    send(owner, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {false});
    QTest::qWait(300);
    EXPECT_EQ(wakes, 1);
}

TEST_F(SystemChangeSignalTest, ZoneChangeComesOnlyFromTheTimeDateServiceForItsTimezone)
{
    QDBusConnection owner = connection(u"owner"_s);
    QDBusConnection imposter = connection(u"imposter"_s);
    // No zone link to watch here: the bus alone. The service starts only when asked to change
    // something, after the watcher subscribed.
    TimeZoneWatcher watcher(QDBusConnection::sessionBus(), u"/nonexistent/localtime"_s);
    ASSERT_TRUE(watcher.isWatchingBus());
    own(owner, TimeZoneWatcher::service);
    QSignalSpy changes(&watcher, &TimeZoneWatcher::timeZoneChanged);
    const auto propertiesChanged = [](QVariantMap changed, QStringList invalidated) {
        return QVariantList{QString::fromLatin1(TimeZoneWatcher::interface), changed, invalidated};
    };
    const char* properties = "org.freedesktop.DBus.Properties";

    send(imposter, TimeZoneWatcher::path, properties, u"PropertiesChanged"_s,
         propertiesChanged({{u"Timezone"_s, u"Europe/Berlin"_s}}, {}));
    send(owner, TimeZoneWatcher::path, properties, u"PropertiesChanged"_s, propertiesChanged({{u"NTP"_s, true}}, {}));
    EXPECT_FALSE(changes.wait(300));
    send(owner, TimeZoneWatcher::path, properties, u"PropertiesChanged"_s, propertiesChanged({}, {u"Timezone"_s}));
    ASSERT_TRUE(changes.wait(5000));
    send(owner, TimeZoneWatcher::path, properties, u"PropertiesChanged"_s,
         propertiesChanged({{u"Timezone"_s, u"Asia/Tokyo"_s}}, {}));
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.count(), 2);
}

} // namespace
} // namespace vantory
