#include "Platform/DBus/SessionBusWatch.h"

#include "TestSupport/OwnSessionBus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <optional>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantory {
namespace {

using namespace std::chrono_literals;

constexpr int patience = 60'000;

struct Reports {
    std::atomic<int> lost = 0;
    std::atomic<int> overdue = 0;

    SessionBusWatch::Handlers handlers()
    {
        return {[this] { ++lost; }, [this] { ++overdue; }};
    }
};

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, patience);
}

volatile sig_atomic_t stopSignalsCaught = 0;

// Counts the stop signals (SIGTERM) the process gets while it lives, instead of ending by them.
class StopSignalCount {
public:
    StopSignalCount()
    {
        stopSignalsCaught = 0;
        struct sigaction action { };
        action.sa_handler = [](int) { stopSignalsCaught = stopSignalsCaught + 1; };
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, &previous_);
    }
    ~StopSignalCount() { ::sigaction(SIGTERM, &previous_, nullptr); }
    StopSignalCount(const StopSignalCount&) = delete;
    StopSignalCount& operator=(const StopSignalCount&) = delete;

    int caught() const { return stopSignalsCaught; }

private:
    struct sigaction previous_ { };
};

// GIO's shared connection to the session bus, as a library of the application takes it (the calendar
// store's, the keyring's): GIO makes it to end the process with SIGTERM once its bus goes.
struct SharedConnection {
    GDBusConnection* connection = nullptr;
    // Set once its "closed" has run to its end, GIO's own handler included.
    bool closed = false;

    explicit SharedConnection(const QByteArray& address)
    {
        const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
        if (connection)
            g_signal_connect_after(connection, "closed", G_CALLBACK(&SharedConnection::onClosed), this);
    }
    ~SharedConnection() { letGo(); }
    SharedConnection(const SharedConnection&) = delete;
    SharedConnection& operator=(const SharedConnection&) = delete;

    // Whether it is a connection to the bus at `address`, whose server names itself in it.
    bool isTo(const QByteArray& address) const
    {
        return connection && address.contains("guid=" + QByteArray(g_dbus_connection_get_guid(connection)));
    }
    void letGo()
    {
        if (!connection)
            return;
        g_signal_handlers_disconnect_by_data(connection, this);
        g_object_unref(std::exchange(connection, nullptr));
    }

    static void onClosed(GDBusConnection*, gboolean, GError*, gpointer self)
    {
        static_cast<SharedConnection*>(self)->closed = true;
    }
};

TEST(SessionBusWatchTests, ABusThatEndsIsReportedLostOnceThenOverdueWhileTheWatchStillRuns)
{
    test::OwnSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start (scripts/deps installs dbus)";
    Reports reports;
    SessionBusWatch watch(bus.address(), 1ms, reports.handlers());
    // The watch's own connection on the bus is what the bus's end closes; its name shows it is made.
    QProcess names;
    const auto watchConnected = [&] {
        names.start(QStringLiteral("dbus-send"),
                    {QStringLiteral("--bus=") + QString::fromLatin1(bus.address()), QStringLiteral("--print-reply"),
                     QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.ListNames")});
        names.waitForFinished(patience);
        // The daemon's own name, dbus-send's own, and the watch's.
        return names.readAllStandardOutput().count("string \":") >= 2;
    };
    ASSERT_TRUE(waitFor(watchConnected)) << "the watch never connected to the bus";
    EXPECT_EQ(reports.lost, 0);

    bus.end();
    ASSERT_TRUE(waitFor([&] { return reports.overdue > 0; })) << "lost: " << reports.lost;
    EXPECT_EQ(reports.lost, 1);
    EXPECT_EQ(reports.overdue, 1);
}

TEST(SessionBusWatchTests, ABusThatCannotBeReachedIsReportedLostAtOnce)
{
    QByteArray address;
    {
        test::OwnSessionBus gone;
        ASSERT_FALSE(gone.address().isEmpty()) << "dbus-daemon did not start (scripts/deps installs dbus)";
        address = gone.address();
    }
    Reports reports;
    SessionBusWatch watch(address, 1h, reports.handlers());
    ASSERT_TRUE(waitFor([&] { return reports.lost > 0; }));
    EXPECT_EQ(reports.lost, 1);
}

// Ended before its bus, or before its patience ran out, the watch reports nothing more: the thread
// that reports is gone once the destructor returns.
TEST(SessionBusWatchTests, AWatchEndedReportsNothingMore)
{
    test::OwnSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start (scripts/deps installs dbus)";
    Reports whileThere;
    std::make_unique<SessionBusWatch>(bus.address(), 1ms, whileThere.handlers()).reset();
    bus.end();
    EXPECT_EQ(whileThere.lost, 0);
    EXPECT_EQ(whileThere.overdue, 0);

    Reports afterLoss;
    {
        SessionBusWatch watch(bus.address(), 1h, afterLoss.handlers());
        ASSERT_TRUE(waitFor([&] { return afterLoss.lost > 0; }));
    }
    EXPECT_EQ(afterLoss.lost, 1);
    EXPECT_EQ(afterLoss.overdue, 0);
}

// The calendar store and the keyring take GIO's shared connection to the session bus at any moment
// of the application's life, as often as they need one; GIO makes a new one each time none is held,
// which would end the process with SIGTERM once its bus goes. None of them does once a watch was made:
// the watch answers for that end, with its line and an orderly quit.
TEST(SessionBusWatchTests, NoSharedGioConnectionEndsTheProcessWhenItsBusGoes)
{
    enum class Taken { beforeTheWatch, whileTheWatchRuns, anewWhileTheWatchRuns, afterTheWatchEnded };
    const struct {
        Taken taken;
        const char* name;
    } cases[] = {
        {Taken::beforeTheWatch, "taken before the watch"},
        {Taken::whileTheWatchRuns, "taken while the watch runs"},
        {Taken::anewWhileTheWatchRuns, "taken anew while the watch runs, one let go of before"},
        {Taken::afterTheWatchEnded, "taken after the watch ended"},
    };
    for (const auto& [taken, name] : cases) {
        SCOPED_TRACE(name);
        test::OwnSessionBus bus;
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start (scripts/deps installs dbus)";
        std::optional<SharedConnection> shared;
        if (taken == Taken::beforeTheWatch)
            shared.emplace(bus.address());
        Reports reports;
        auto watch = std::make_unique<SessionBusWatch>(bus.address(), 1h, reports.handlers());
        if (taken == Taken::anewWhileTheWatchRuns)
            SharedConnection(bus.address()).letGo();
        if (taken == Taken::afterTheWatchEnded)
            watch.reset();
        if (!shared)
            shared.emplace(bus.address());
        ASSERT_TRUE(shared->connection) << "no shared connection to the bus could be made";
        ASSERT_TRUE(shared->isTo(bus.address())) << "the process held a shared connection to another bus from before: "
                                                 << g_dbus_connection_get_guid(shared->connection);

        const StopSignalCount stopSignals;
        bus.end();
        // GIO signals the end in the context the connection was made in: this thread's default one.
        ASSERT_TRUE(waitFor([&] {
            g_main_context_iteration(nullptr, FALSE);
            return shared->closed;
        })) << "the shared connection never said it closed";
        EXPECT_EQ(stopSignals.caught(), 0) << "GIO raised SIGTERM as the bus of its connection went";
        shared.reset();
        watch.reset();
    }
}

// The address is the one the session names, else the user bus in the runtime folder; a session that
// names none has nothing to watch (and no bus is started for it).
TEST(SessionBusWatchTests, TheSessionsAddressIsTheNamedOneElseTheUserBusInTheRuntimeFolder)
{
    const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    });
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/runtime dir-XXXXXX"));
    ASSERT_TRUE(runtime.isValid());
    const QByteArray runtimePath = QFile::encodeName(runtime.path());

    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/named");
    qputenv("XDG_RUNTIME_DIR", runtimePath);
    EXPECT_EQ(SessionBusWatch::sessionAddress(), QByteArray("unix:path=/run/named"));

    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(SessionBusWatch::sessionAddress(), std::nullopt) << "no socket in the runtime folder";

    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    const auto closeSocket = qScopeGuard([&] { ::close(socket); });
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    const QByteArray socketPath = runtimePath + "/bus";
    ASSERT_LT(size_t(socketPath.size()), sizeof(name.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), name.sun_path);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&name), sizeof(name)), 0);
    const std::optional<QByteArray> userBus = SessionBusWatch::sessionAddress();
    ASSERT_TRUE(userBus);
    // A space in the folder's name is escaped, as D-Bus addresses require.
    EXPECT_EQ(*userBus, "unix:path=" + QByteArray(socketPath).replace(" ", "%20"));

    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SessionBusWatch::sessionAddress(), std::nullopt);
}

} // namespace
} // namespace vantory
