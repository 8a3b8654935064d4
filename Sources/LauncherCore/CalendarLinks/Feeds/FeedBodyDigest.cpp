#include "LauncherCore/CalendarLinks/Feeds/FeedBodyDigest.h"

#include <QCryptographicHash>

namespace vantory::FeedBodyDigest {

QString of(const QByteArray& body)
{
    // toHex writes lower-case digits, two per byte, without separators.
    return QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
}

} // namespace vantory::FeedBodyDigest
