#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vantory::test {

// A notification server for tests: owns org.freedesktop.Notifications on its own connection to
// the (private) session bus and records every Notify and CloseNotification call.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString applicationName;
        uint replacesID = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit FakeNotificationServer(QStringList capabilities = {QStringLiteral("body")});
    ~FakeNotificationServer() override;

    // Whether the service name could be taken.
    bool isRegistered() const { return registered_; }
    // The server's own connection: a call sent on it is answered after every message the callee sent
    // the server before answering.
    QDBusConnection& bus() { return bus_; }
    const QList<Notification>& notifications() const { return notifications_; }
    // The numbers given to CloseNotification, in order; Notify numbers its notifications from 1.
    const QList<uint>& closed() const { return closed_; }

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString& applicationName, uint replacesID, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);

private:
    QString connectionName_;
    QDBusConnection bus_;
    QStringList capabilities_;
    QList<Notification> notifications_;
    QList<uint> closed_;
    bool registered_ = false;
};

} // namespace vantory::test
