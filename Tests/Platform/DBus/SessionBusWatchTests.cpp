#include "Platform/DBus/SessionBusWatch.h"

#include "TestSupport/OwnSessionBus.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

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
