#include "VantoryDBus/FakeStatusNotifierWatcher.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QUuid>

namespace vantory::test {

namespace {
const QString serviceName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString objectPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher()
    : connectionName_(QStringLiteral("fake-sni-watcher-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_))
{
    registered_ = bus_.registerObject(objectPath, this,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                          | QDBusConnection::ExportAllProperties)
                  && bus_.registerService(serviceName);
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    bus_.unregisterService(serviceName);
    bus_.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(connectionName_);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service)
{
    // Items may give their bus name or an object path on the sender's connection.
    const QString owner = service.startsWith(u'/') ? message().service() : service;
    if (holding_) {
        setDelayedReply(true);
        held_.append(message().createReply());
    }
    // A call back into the item while the registration is being handled, as hosts make. (The item
    // lives in this process: the call lets events run while it waits.)
    QDBusMessage getAll =
        QDBusMessage::createMethodCall(owner, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    getAll << QStringLiteral("org.kde.StatusNotifierItem");
    const QDBusMessage reply = bus_.call(getAll, QDBus::BlockWithGui, 2000);
    answered_ = reply.type() == QDBusMessage::ReplyMessage;
    properties_.clear();
    if (answered_ && !reply.arguments().isEmpty())
        properties_ = qdbus_cast<QVariantMap>(reply.arguments().constFirst().value<QDBusArgument>());
    items_.append(service);
    Q_EMIT StatusNotifierItemRegistered(service);
}

void FakeStatusNotifierWatcher::release()
{
    holding_ = false;
    for (const QDBusMessage& reply : std::as_const(held_))
        bus_.send(reply);
    held_.clear();
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&)
{
}

} // namespace vantory::test
