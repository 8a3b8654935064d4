#include "TestSupport/DBusMenuLayout.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QVariantList>
#include <QVariantMap>

namespace vantory::test {

int dbusMenuEntryID(const QDBusMessage& layoutReply, const QString& label)
{
    if (layoutReply.type() != QDBusMessage::ReplyMessage || layoutReply.arguments().size() < 2)
        return 0;
    const QDBusArgument layout = layoutReply.arguments().at(1).value<QDBusArgument>();
    int id = 0;
    QVariantMap properties;
    QVariantList children;
    layout.beginStructure();
    layout >> id >> properties >> children;
    layout.endStructure();
    for (const QVariant& child : children) {
        const QVariant inner =
            child.userType() == qMetaTypeId<QDBusVariant>() ? child.value<QDBusVariant>().variant() : child;
        const QDBusArgument entry = inner.value<QDBusArgument>();
        int entryID = 0;
        QVariantMap entryProperties;
        QVariantList grandchildren;
        entry.beginStructure();
        entry >> entryID >> entryProperties >> grandchildren;
        entry.endStructure();
        if (entryProperties.value(QStringLiteral("label")).toString().remove(u'_') == label)
            return entryID;
    }
    return 0;
}

} // namespace vantory::test
