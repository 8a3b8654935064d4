#include "Vantory/App/SingleInstanceService.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QTest>
#include <QUuid>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// A later start reaches the running copy by the application's name on the session bus, with a call
// that carries nothing; the running copy's action runs after the answer. Without a running copy the
// later start is not held up.
TEST(SingleInstanceServiceTest, ALaterStartReachesTheRunningCopy)
{
    if (qEnvironmentVariableIsEmpty("VANTORY_PRIVATE_SESSION_BUS"))
        GTEST_SKIP() << "runs only inside the private session bus that CTest starts for it";
    // The later start has a connection of its own, as another process would.
    const QString name = u"later-start-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDBusConnection laterStart = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    ASSERT_TRUE(laterStart.isConnected());

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(SingleInstanceService::askRunningCopyToShowMeetingList(laterStart));
    EXPECT_LT(waited.elapsed(), SingleInstanceService::requestTimeoutMSecs) << "the bus answers at once: nobody runs";

    int shown = 0;
    {
        SingleInstanceService running(QDBusConnection::sessionBus(), [&] { ++shown; });
        ASSERT_TRUE(running.publish());
        // The name is the running copy's alone.
        SingleInstanceService another(laterStart, [] {});
        EXPECT_FALSE(another.publish());

        EXPECT_TRUE(SingleInstanceService::askRunningCopyToShowMeetingList(laterStart));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown == 1; }));

        // Arguments are no part of the call: one that brings some is refused and runs nothing.
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromUtf16(SingleInstanceService::serviceName),
                                                           QString::fromUtf16(SingleInstanceService::objectPath),
                                                           QString::fromUtf16(SingleInstanceService::interfaceName),
                                                           u"ShowMeetingList"_s);
        call << u"--settings"_s;
        const QDBusMessage refused = laterStart.call(call, QDBus::BlockWithGui, 5000);
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(refused.errorName(), u"org.freedesktop.DBus.Error.UnknownMethod"_s)
            << refused.errorMessage().toStdString();
        QTest::qWait(100);
        EXPECT_EQ(shown, 1);
    }
    // Gone with the running copy.
    EXPECT_FALSE(SingleInstanceService::askRunningCopyToShowMeetingList(laterStart));
    QDBusConnection::disconnectFromBus(name);
}

} // namespace
} // namespace vantory
