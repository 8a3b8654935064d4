#include "LauncherCore/CalendarLinks/ICSOccurrenceExpander.h"

#include <QCryptographicHash>

namespace vantory::ICSOccurrenceExpander {

QString redactedUID(QStringView uid)
{
    const QByteArray digest = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.first(4).toHex());
}

} // namespace vantory::ICSOccurrenceExpander
