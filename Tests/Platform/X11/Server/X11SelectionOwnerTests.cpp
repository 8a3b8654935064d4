#include "Platform/X11/Server/X11TestClient.h"
#include "Platform/X11/X11Connection.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vantory {
namespace {

using test::X11TestClient;

constexpr int timeout = 10'000;

// The selections the application's connection follows: whoever owns one is the desktop's
// compositing manager or its system tray, however late it comes and wherever it goes.
TEST(X11SelectionOwnerTest, TheConnectionFollowsTheCompositingManagerAndTheSystemTray)
{
    if (qEnvironmentVariable("VANTORY_PRIVATE_X11_SESSION") != QLatin1String("1"))
        GTEST_SKIP() << "needs the private X11 session of Tests/TestSupport/run-in-x11-session";
    const struct {
        const char* selection;
        std::function<bool(const X11Connection&)> running;
        void (X11Connection::*changed)(bool);
    } cases[] = {
        {"_NET_WM_CM_S0", &X11Connection::compositingManagerRunning, &X11Connection::compositingManagerChanged},
        {"_NET_SYSTEM_TRAY_S0", &X11Connection::systemTrayRunning, &X11Connection::systemTrayChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        X11TestClient owner;
        ASSERT_TRUE(owner.isConnected());
        // One that was there before the application started.
        const quint32 early = owner.takeSelection(c.selection);
        std::unique_ptr<X11Connection> connection = X11Connection::open();
        ASSERT_TRUE(connection);
        EXPECT_TRUE(c.running(*connection));
        QSignalSpy changes(connection.get(), c.changed);
        owner.destroyWindow(early);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.running(*connection); }, timeout));

        // One that comes later, and then its whole client goes.
        std::optional<X11TestClient> late(std::in_place);
        ASSERT_TRUE(late->isConnected());
        late->takeSelection(c.selection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.running(*connection); }, timeout));
        late.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.running(*connection); }, timeout));
        ASSERT_EQ(changes.size(), 3);
        EXPECT_EQ(changes[0][0].toBool(), false);
        EXPECT_EQ(changes[1][0].toBool(), true);
        EXPECT_EQ(changes[2][0].toBool(), false);
    }
}

} // namespace
} // namespace vantory
