#include "Vantory/App/SingleInstanceService.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QTest>
#include <QUuid>
#include <QXmlStreamReader>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// The running copy on the session bus that CTest starts for these tests, and another process's
// connection to it (a later start, or any other program of the session).
class SingleInstanceServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VANTORY_PRIVATE_SESSION_BUS"))
            GTEST_SKIP() << "runs only inside the private session bus that CTest starts for it";
        other_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, otherName_);
        ASSERT_TRUE(other_.isConnected());
    }
    void TearDown() override { QDBusConnection::disconnectFromBus(otherName_); }

    // A call from the other connection to the service's object, answered or refused.
    QDBusMessage callFromOther(const QString& interface, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromUtf16(SingleInstanceService::serviceName),
                                           QString::fromUtf16(SingleInstanceService::objectPath), interface, method);
        call.setArguments(arguments);
        return other_.call(call, QDBus::BlockWithGui, 5000);
    }

    const QString otherName_ = u"other-process-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDBusConnection other_{QString()};
};

// A later start reaches the running copy by the application's name on the session bus, with a call
// that carries nothing; the running copy's action runs after the answer. Without a running copy the
// later start is not held up.
TEST_F(SingleInstanceServiceTest, ALaterStartReachesTheRunningCopy)
{
    // The later start has a connection of its own, as another process would.
    QDBusConnection& laterStart = other_;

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
        const QDBusMessage refused = callFromOther(QString::fromUtf16(SingleInstanceService::interfaceName),
                                                   u"ShowMeetingList"_s, {u"--settings"_s});
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(refused.errorName(), u"org.freedesktop.DBus.Error.UnknownMethod"_s)
            << refused.errorMessage().toStdString();
        // An action runs after its call is answered, and before the service's thread takes the next
        // call: once a later call has been answered, one that the refused call started has run.
        const QDBusMessage later = callFromOther(u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s);
        ASSERT_EQ(later.type(), QDBusMessage::ReplyMessage) << later.errorMessage().toStdString();
        EXPECT_EQ(shown, 1);
    }
    // Gone with the running copy.
    EXPECT_FALSE(SingleInstanceService::askRunningCopyToShowMeetingList(laterStart));
}

// The service as a later change might grow it: a public slot for the application's own use.
class ServiceWithAnotherSlot : public SingleInstanceService {
    Q_OBJECT
public:
    using SingleInstanceService::SingleInstanceService;
    int quits = 0;
public Q_SLOTS:
    void Quit() { ++quits; }
};

// The methods of each interface of the object, as the introspection `reply` lists them.
QMap<QString, QStringList> introspectedMethods(const QDBusMessage& reply)
{
    QMap<QString, QStringList> methods;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return methods;
    QXmlStreamReader reader(reply.arguments().value(0).toString());
    QString interface;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.attributes().value(u"name"_s).toString();
        if (reader.name() == u"interface"_s)
            methods[interface = name];
        else if (reader.name() == u"method"_s)
            methods[interface].append(name);
    }
    return methods;
}

// Every process of the user's session can call what the object offers: only the call that shows
// the meeting list is there, whatever other public slots the class has.
TEST_F(SingleInstanceServiceTest, OffersOtherProcessesOnlyTheCallThatShowsTheList)
{
    int shown = 0;
    {
        ServiceWithAnotherSlot running(QDBusConnection::sessionBus(), [&] { ++shown; });
        ASSERT_TRUE(running.publish());

        const QMap<QString, QStringList> methods =
            introspectedMethods(callFromOther(u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s));
        ASSERT_TRUE(methods.contains(QString::fromUtf16(SingleInstanceService::interfaceName)))
            << QStringList(methods.keys()).join(u' ').toStdString();
        for (auto it = methods.cbegin(); it != methods.cend(); ++it) {
            if (it.key().startsWith(u"org.freedesktop.DBus."_s))
                continue;
            EXPECT_EQ(it.key(), QString::fromUtf16(SingleInstanceService::interfaceName));
            EXPECT_EQ(it.value(), QStringList{u"ShowMeetingList"_s}) << it.key().toStdString();
        }

        for (const QString& interface : {QString::fromUtf16(SingleInstanceService::interfaceName), QString()}) {
            SCOPED_TRACE(interface.isEmpty() ? "without an interface" : "on the service's interface");
            const QDBusMessage refused = callFromOther(interface, u"Quit"_s);
            EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
            EXPECT_EQ(refused.errorName(), u"org.freedesktop.DBus.Error.UnknownMethod"_s)
                << refused.errorMessage().toStdString();
        }
        EXPECT_EQ(running.quits, 0);
        // The call it offers still works.
        EXPECT_TRUE(SingleInstanceService::askRunningCopyToShowMeetingList(other_));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown == 1; }));
    }
}

} // namespace
} // namespace vantory

#include "SingleInstanceServiceTests.moc"
