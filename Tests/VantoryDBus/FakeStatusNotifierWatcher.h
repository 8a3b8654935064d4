#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vantory::test {

// A panel host for tests: owns org.kde.StatusNotifierWatcher on its own connection and, like the
// real hosts, reads the item's properties (Properties.GetAll) while it handles the registration.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    FakeStatusNotifierWatcher();
    ~FakeStatusNotifierWatcher() override;

    bool isRegistered() const { return registered_; }
    QDBusConnection& bus() { return bus_; }

    QStringList registeredItems() const { return items_; }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

    // The properties read back during the last registration, and whether the item answered.
    const QVariantMap& propertiesAtRegistration() const { return properties_; }
    bool itemAnsweredDuringRegistration() const { return answered_; }
    // Keeps registrations unanswered until `release()`, as a busy host would.
    void holdReplies() { holding_ = true; }
    void release();

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);

private:
    QString connectionName_;
    QDBusConnection bus_;
    QStringList items_;
    QVariantMap properties_;
    bool answered_ = false;
    bool holding_ = false;
    QList<QDBusMessage> held_;
    bool registered_ = false;
};

} // namespace vantory::test
