/*
 * Finds a menu entry's id by its label in a dbusmenu layout reply. dbusMenuEntryID() unpacks the
 * root, then its direct children in order, with the same readEntry(), and stops at the first
 * match; deeper levels are not searched.
 */
#include "TestSupport/DBusMenuLayout.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QVariantList>
#include <QVariantMap>

namespace vantory::test {

namespace {

// One entry of a dbusmenu layout: its id, its properties and its children.
struct MenuEntry {
    int id = 0;
    QVariantMap properties;
    QVariantList children;
};

MenuEntry readEntry(const QDBusArgument& argument)
{
    MenuEntry entry;
    argument.beginStructure();
    argument >> entry.id >> entry.properties >> entry.children;
    argument.endStructure();
    return entry;
}

} // namespace

int dbusMenuEntryID(const QDBusMessage& layoutReply, const QString& label)
{
    // The layout is the second argument, after the revision number.
    if (layoutReply.type() != QDBusMessage::ReplyMessage || layoutReply.arguments().size() < 2)
        return 0;
    const MenuEntry root = readEntry(layoutReply.arguments().at(1).value<QDBusArgument>());
    for (const QVariant& child : root.children) {
        // Children travel as variants, so one may still be wrapped.
        const QVariant inner =
            child.userType() == qMetaTypeId<QDBusVariant>() ? child.value<QDBusVariant>().variant() : child;
        const MenuEntry entry = readEntry(inner.value<QDBusArgument>());
        // "_Quit" matches "Quit"; a `label` that itself holds an underscore matches nothing.
        if (entry.properties.value(QStringLiteral("label")).toString().remove(u'_') == label)
            return entry.id;
    }
    return 0;
}

} // namespace vantory::test
