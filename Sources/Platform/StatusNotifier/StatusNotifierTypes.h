#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QVariantMap>

class QImage;

// The wire types of the StatusNotifierItem and dbusmenu interfaces. QtDBus drops slots and signals
// whose parameter types it only knows by a typedef name, so every signature spells these out.
namespace vantory {

// One picture of IconPixmap: width, height, ARGB32 pixels in network byte order.
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;

    static StatusNotifierPixmap fromImage(const QImage& image);
    friend bool operator==(const StatusNotifierPixmap&, const StatusNotifierPixmap&) = default;
};

// ToolTip: icon name, icon pictures, title, description.
struct StatusNotifierToolTip {
    QString iconName;
    QList<StatusNotifierPixmap> pixmaps;
    QString title;
    QString description;
    friend bool operator==(const StatusNotifierToolTip&, const StatusNotifierToolTip&) = default;
};

// A dbusmenu node: (ia{sv}av), children wrapped in variants.
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// (ia{sv}) of GetGroupProperties and ItemsPropertiesUpdated.
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};

// (ias) of ItemsPropertiesUpdated.
struct DBusMenuItemPropertyNames {
    int id = 0;
    QStringList names;
};

// (isvu) of EventGroup.
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

// Registers every type above with QtDBus (once; safe to call again).
void registerStatusNotifierTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& value);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& value);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& value);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& value);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemPropertyNames& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemPropertyNames& value);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& value);

} // namespace vantory

Q_DECLARE_METATYPE(vantory::StatusNotifierPixmap)
Q_DECLARE_METATYPE(vantory::StatusNotifierToolTip)
Q_DECLARE_METATYPE(vantory::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(vantory::DBusMenuItemProperties)
Q_DECLARE_METATYPE(vantory::DBusMenuItemPropertyNames)
Q_DECLARE_METATYPE(vantory::DBusMenuEvent)
