/*
 * Converts the item and menu structures to and from their D-Bus form, and turns images into the
 * pixel layout that panel hosts expect. Each pair of stream operators writes and reads the same
 * fields in the same order; that order is the wire signature, so both sides of a pair must change
 * together. The operators take effect for QtDBus once `registerStatusNotifierTypes` has run. Menu
 * nodes are the recursive case: their children travel inside variants.
 */
#include "Platform/StatusNotifier/StatusNotifierTypes.h"

#include <QDBusMetaType>
#include <QImage>
#include <QtEndian>

#include <mutex>

namespace vantory {

// A null image gives a picture of 0 by 0 with no bytes. The conversion also undoes premultiplied
// alpha, so the colour values go out unscaled.
StatusNotifierPixmap StatusNotifierPixmap::fromImage(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    StatusNotifierPixmap pixmap{argb.width(), argb.height(), {}};
    // Four bytes a pixel: 22 by 22 needs 1936. Widening the first factor keeps the product from
    // overflowing int.
    pixmap.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<uchar*>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        // Rows are fetched one by one while `out` runs on across them, so the result is packed
        // without gaps. A pixel 0x80FF0000 becomes the bytes 80 FF 00 00 whatever the machine's
        // byte order.
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x, out += 4)
            qToBigEndian(line[x], out);
    }
    return pixmap;
}

void registerStatusNotifierTypes()
{
    // Every item's constructor may call this; later calls return at once, and a concurrent one
    // waits until the first has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        // A list is a meta type of its own, so it is registered beside its element type.
        qDBusRegisterMetaType<QList<StatusNotifierPixmap>>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<QList<DBusMenuLayoutItem>>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
        qDBusRegisterMetaType<DBusMenuItemPropertyNames>();
        qDBusRegisterMetaType<QList<DBusMenuItemPropertyNames>>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<QList<DBusMenuEvent>>();
    });
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& value)
{
    argument.beginStructure();
    argument << value.width << value.height << value.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& value)
{
    argument.beginStructure();
    argument >> value.width >> value.height >> value.bytes;
    argument.endStructure();
    return argument;
}

// Signature (sa(iiay)ss); the picture list is written through the pixmap operator above.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& value)
{
    argument.beginStructure();
    argument << value.iconName << value.pixmaps << value.title << value.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& value)
{
    argument.beginStructure();
    argument >> value.iconName >> value.pixmaps >> value.title >> value.description;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& value)
{
    argument.beginStructure();
    argument << value.id << value.properties;
    // A D-Bus signature cannot refer to itself, so the array holds variants. Naming the element
    // type here gives even an empty array its signature.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    // Marshalling the wrapped child comes back to this operator, so the whole subtree is written
    // depth first; a node without children ends the recursion.
    for (const DBusMenuLayoutItem& child : value.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& value)
{
    argument.beginStructure();
    argument >> value.id >> value.properties;
    // The target may already hold children from earlier use; without this the new ones would be
    // added to them.
    value.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        const QVariant inner = child.variant();
        // A child received from the bus is still an undecoded QDBusArgument, and casting it runs
        // this operator again for the next level. Otherwise the variant holds the node itself; a
        // variant of an unrelated type yields a default node with id 0.
        if (inner.canConvert<QDBusArgument>())
            value.children.append(qdbus_cast<DBusMenuLayoutItem>(inner.value<QDBusArgument>()));
        else
            value.children.append(inner.value<DBusMenuLayoutItem>());
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& value)
{
    argument.beginStructure();
    argument << value.id << value.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& value)
{
    argument.beginStructure();
    argument >> value.id >> value.properties;
    argument.endStructure();
    return argument;
}

// The names go out as an array of strings, without values, since they only tell which properties
// were removed.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemPropertyNames& value)
{
    argument.beginStructure();
    argument << value.id << value.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemPropertyNames& value)
{
    argument.beginStructure();
    argument >> value.id >> value.names;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& value)
{
    argument.beginStructure();
    argument << value.id << value.eventId << value.data << value.timestamp;
    argument.endStructure();
    return argument;
}

// `data` keeps its variant wrapper, so an event's payload can be of any type and is left for the
// receiver to unpack.
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& value)
{
    argument.beginStructure();
    argument >> value.id >> value.eventId >> value.data >> value.timestamp;
    argument.endStructure();
    return argument;
}

} // namespace vantory
