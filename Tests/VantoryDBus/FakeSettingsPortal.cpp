/*
 * Serves one setting from an object exported on a bus connection of its own, so that clients in
 * the same process reach it over the bus. colorScheme_ links the two ways to learn the value:
 * change() stores and announces it, and Read answers from it or with an error when it is empty.
 */
#include "VantoryDBus/FakeSettingsPortal.h"

#include <QDBusMessage>
#include <QUuid>

namespace vantory::test {

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
} // namespace

FakeSettingsPortal::FakeSettingsPortal(std::optional<uint> colorScheme)
    : connectionName_(QStringLiteral("fake-settings-portal-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)),
      colorScheme_(colorScheme)
{
    // The change signal is relayed by the argument types' names, which need the meta type.
    qRegisterMetaType<QDBusVariant>();
    // The object goes up before the name, so whoever sees the name appear can already call Read.
    // If exporting fails, the name is not requested.
    registered_ =
        bus_.registerObject(objectPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && bus_.registerService(serviceName);
}

FakeSettingsPortal::~FakeSettingsPortal()
{
    bus_.unregisterService(serviceName);
    bus_.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(connectionName_);
}

void FakeSettingsPortal::change(uint colorScheme)
{
    // Stored before the signal goes out, so a Read made in response gets the new value.
    colorScheme_ = colorScheme;
    Q_EMIT SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                          QDBusVariant(colorScheme));
}

void FakeSettingsPortal::changeOther()
{
    // Same key, other namespace, and colorScheme_ stays as it was: a listener that compares only
    // the key would wrongly take this for a change.
    Q_EMIT SettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"),
                          QDBusVariant(1u));
}

QDBusVariant FakeSettingsPortal::Read(const QString& settingNamespace, const QString& key)
{
    if (settingNamespace != u"org.freedesktop.appearance" || key != u"color-scheme" || !colorScheme_) {
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        // The error has been sent as the reply, so this value goes nowhere.
        return {};
    }
    // The portal's Read wraps the value in one more variant than the change signal does.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*colorScheme_)));
}

} // namespace vantory::test
