#include "Platform/SystemChanges/DesktopRefreshTriggers.h"
#include "Platform/SystemChanges/SleepWatcher.h"
#include "Platform/SystemChanges/TimeZoneWatcher.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QHash>
#include <QSignalSpy>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// Counts the markers that reach this process's own session connection, by the connection that
// sent them.
class MarkerListener : public QObject {
    Q_OBJECT
public:
    static constexpr const char* path = "/com/vantory/tests/Marker";
    static constexpr const char* interface = "com.vantory.tests.Marker";

    bool listen()
    {
        return QDBusConnection::sessionBus().connect(QString(), QLatin1String(path), QLatin1String(interface),
                                                     u"Marker"_s, this, SLOT(onMarker(QDBusMessage)));
    }
    QHash<QString, int> received;

public Q_SLOTS:
    void onMarker(const QDBusMessage& message) { ++received[message.service()]; }
};

// The login manager and the time-date service stand on the private session bus here: one
// connection owns the service's name, another sends the same signals without owning it.
class SystemChangeSignalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VANTORY_PRIVATE_SESSION_BUS"))
            GTEST_SKIP() << "runs only inside the private session bus that CTest starts for it";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        ASSERT_TRUE(markers.listen());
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
    // Answered by the bus once it has taken the match rules that this process's session connection
    // asked for before (the watchers' and the markers'): signals sent after it reach them.
    static void waitForMatchRules()
    {
        const QDBusReply<QString> id = QDBusConnection::sessionBus().interface()->call(u"GetId"_s);
        ASSERT_TRUE(id.isValid()) << id.error().message().toStdString();
    }
    // Sends a marker from each of `senders` and waits until this process's session connection, the
    // one the watchers listen on, has handled them all. The bus passes on each connection's messages
    // in the order it sent them, and the connection hands them to their receivers in that order:
    // whatever the senders sent before has reached the watchers by then, or never will.
    void waitForMarkersFrom(std::initializer_list<QDBusConnection*> senders)
    {
        QHash<QString, int> expected;
        for (QDBusConnection* sender : senders) {
            expected[sender->baseService()] = markers.received.value(sender->baseService()) + 1;
            ASSERT_NO_FATAL_FAILURE(send(*sender, MarkerListener::path, MarkerListener::interface, u"Marker"_s, {}));
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                    if (markers.received.value(it.key()) < it.value())
                        return false;
                return true;
            },
            60'000))
            << "a marker never came";
    }

    MarkerListener markers;
};

TEST_F(SystemChangeSignalTest, WakeComesOnlyFromTheLoginManagerAfterSleep)
{
    QDBusConnection owner = connection(u"owner"_s);
    QDBusConnection imposter = connection(u"imposter"_s);
    own(owner, SleepWatcher::service);
    SleepWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.isActive());
    QSignalSpy wakes(&watcher, &SleepWatcher::didWake);
    ASSERT_NO_FATAL_FAILURE(waitForMatchRules());

    send(imposter, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {false});
    send(owner, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {true});
    ASSERT_NO_FATAL_FAILURE(waitForMarkersFrom({&imposter, &owner}));
    EXPECT_EQ(wakes.count(), 0);
    send(owner, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes.count() > 0; }, 60'000));
    ASSERT_NO_FATAL_FAILURE(waitForMarkersFrom({&owner}));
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
    ASSERT_NO_FATAL_FAILURE(waitForMatchRules());

    send(imposter, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {false});
    send(owner, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes > 0; }, 60'000));
    ASSERT_NO_FATAL_FAILURE(waitForMarkersFrom({&imposter, &owner}));
    EXPECT_EQ(wakes, 1);

    watch.reset();
    send(owner, SleepWatcher::path, SleepWatcher::interface, u"PrepareForSleep"_s, {false});
    ASSERT_NO_FATAL_FAILURE(waitForMarkersFrom({&owner}));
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
    ASSERT_NO_FATAL_FAILURE(waitForMatchRules());
    const auto propertiesChanged = [](QVariantMap changed, QStringList invalidated) {
        return QVariantList{QString::fromLatin1(TimeZoneWatcher::interface), changed, invalidated};
    };
    const char* properties = "org.freedesktop.DBus.Properties";

    send(imposter, TimeZoneWatcher::path, properties, u"PropertiesChanged"_s,
         propertiesChanged({{u"Timezone"_s, u"Europe/Berlin"_s}}, {}));
    send(owner, TimeZoneWatcher::path, properties, u"PropertiesChanged"_s, propertiesChanged({{u"NTP"_s, true}}, {}));
    ASSERT_NO_FATAL_FAILURE(waitForMarkersFrom({&imposter, &owner}));
    EXPECT_EQ(changes.count(), 0);
    send(owner, TimeZoneWatcher::path, properties, u"PropertiesChanged"_s, propertiesChanged({}, {u"Timezone"_s}));
    ASSERT_TRUE(changes.wait(5000));
    send(owner, TimeZoneWatcher::path, properties, u"PropertiesChanged"_s,
         propertiesChanged({{u"Timezone"_s, u"Asia/Tokyo"_s}}, {}));
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.count(), 2);
}

} // namespace
} // namespace vantory

#include "SystemChangeSignalTests.moc"
