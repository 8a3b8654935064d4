/*
 * Answers desktop notification calls over D-Bus and records them for a test to inspect. Calls
 * arrive through Qt's event loop, so it must run before the records grow.
 */
#include "Platform/DBus/FakeNotificationServer.h"

#include <QUuid>

namespace vantory::test {

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

// Qt shares connections by name within a process, so the UUID keeps each instance's separate;
// connectionName_ must be declared before bus_, which uses it.
FakeNotificationServer::FakeNotificationServer(QStringList capabilities)
    : connectionName_(QStringLiteral("fake-notification-server-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)),
      capabilities_(std::move(capabilities))
{
    // The object is exported first, so whoever sees the name finds it answering; a failed export
    // skips taking the name.
    registered_ =
        bus_.registerObject(objectPath, this, QDBusConnection::ExportAllSlots) && bus_.registerService(serviceName);
}

FakeNotificationServer::~FakeNotificationServer()
{
    bus_.unregisterService(serviceName);
    bus_.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(connectionName_);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return capabilities_;
}

uint FakeNotificationServer::Notify(const QString& applicationName, uint replacesID, const QString& icon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int timeout)
{
    notifications_.append({applicationName, replacesID, icon, summary, body, actions, hints, timeout});
    // The size after appending is the id: a third call returns 3, even with replacesID 1.
    return uint(notifications_.size());
}

void FakeNotificationServer::CloseNotification(uint id)
{
    // Ids are not checked against notifications_, whose entries stay.
    closed_.append(id);
}

} // namespace vantory::test
