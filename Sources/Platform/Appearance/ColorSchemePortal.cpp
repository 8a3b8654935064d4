#include "Platform/Appearance/ColorSchemePortal.h"

#include "SharedCore/FileLogger.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace vantory {

namespace {
const FileLogger& logger()
{
    static const FileLogger log(LogCategory::statusItem);
    return log;
}

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
} // namespace

ColorSchemePortal::ColorSchemePortal(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus))
{
}

void ColorSchemePortal::start()
{
    if (started_ || !bus_.isConnected())
        return;
    started_ = true;
    // QtDBus delivers the signal only while it comes from the current owner of the portal's name.
    // QtDBus looks the slot's argument types up by name, and QDBusVariant has none until its meta
    // type is registered: unregistered, the subscription fails and changes go unseen until a restart.
    qRegisterMetaType<QDBusVariant>();
    if (!bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant))))
        logger().error(
            QStringLiteral("The settings portal's changes cannot be followed: the colour scheme is read once"));

    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceNamespace << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        // No portal, or one without the setting: the palette decides.
        if (sawChange_ || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        apply(schemeFromValue(reply.arguments().constFirst()));
    });
}

std::optional<ColorSchemePortal::Scheme> ColorSchemePortal::schemeFromValue(const QVariant& value)
{
    QVariant inner = value;
    // Read answers with the value inside one more variant than the change signal carries.
    for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    bool ok = false;
    const qulonglong number = inner.toULongLong(&ok);
    const int type = inner.metaType().id();
    const bool integral = type == QMetaType::UInt || type == QMetaType::Int || type == QMetaType::UChar
                          || type == QMetaType::UShort || type == QMetaType::Short || type == QMetaType::ULongLong
                          || type == QMetaType::LongLong;
    if (!ok || !integral)
        return std::nullopt;
    switch (number) {
    case 1:
        return Scheme::dark;
    case 2:
        return Scheme::light;
    default:
        return Scheme::noPreference;
    }
}

void ColorSchemePortal::onSettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value)
{
    if (settingNamespace != appearanceNamespace || key != colorSchemeKey)
        return;
    sawChange_ = true;
    apply(schemeFromValue(QVariant::fromValue(value)));
}

void ColorSchemePortal::apply(std::optional<Scheme> scheme)
{
    if (!scheme || scheme == scheme_)
        return;
    scheme_ = scheme;
    Q_EMIT schemeChanged();
}

} // namespace vantory
