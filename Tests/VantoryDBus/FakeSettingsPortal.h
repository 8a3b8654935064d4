#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <optional>

namespace vantory::test {

// The desktop's settings portal for tests: owns org.freedesktop.portal.Desktop on its own
// connection and answers the appearance colour scheme (nothing stored: the portal's "not found").
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakeSettingsPortal(std::optional<uint> colorScheme);
    ~FakeSettingsPortal() override;

    bool isRegistered() const { return registered_; }
    // Stores the value and announces it as the real portal does.
    void change(uint colorScheme);
    // Announces a setting of another namespace.
    void changeOther();

public Q_SLOTS:
    QDBusVariant Read(const QString& settingNamespace, const QString& key);

Q_SIGNALS:
    void SettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);

private:
    QString connectionName_;
    QDBusConnection bus_;
    std::optional<uint> colorScheme_;
    bool registered_ = false;
};

} // namespace vantory::test
