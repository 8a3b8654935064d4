#include "SharedCore/TimeZoneName.h"

#include <QFileInfo>

namespace vantory::TimeZoneName {

namespace {

bool isNameCharacter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'+'
           || c == u'-' || c == u'/';
}

} // namespace

bool hasNameSyntax(QStringView name)
{
    if (name.isEmpty() || name.size() > maxLength)
        return false;
    for (const QChar c : name) {
        if (!isNameCharacter(c.unicode()))
            return false;
    }
    for (const QStringView segment : name.split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return false;
    }
    return true;
}

bool isZoneInfoFile(QStringView name, QStringView folder)
{
    return isZoneInfoFile(name, folder, QFileInfo(folder.toString()).canonicalFilePath());
}

bool isZoneInfoFile(QStringView name, QStringView folder, const QString& root)
{
    if (root.isEmpty())
        return false;
    const auto isInside = [&root](const QString& path) {
        return path.size() > root.size() && path.startsWith(root) && path[root.size()] == u'/';
    };
    QString path = folder.toString();
    path += u'/';
    path += name;
    // Old names are links to their successors within the folder; a link whose target lies outside
    // (such as "localtime", which names this machine's own setting) is refused even when that
    // target leads back in, so the answer does not depend on the machine.
    for (int hop = 0; QFileInfo(path).isSymLink(); ++hop) {
        const QString target = QFileInfo(path).symLinkTarget();
        const QString targetFolder = QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath();
        if (hop == 16 || (targetFolder != root && !isInside(targetFolder)))
            return false;
        path = target;
    }
    const QString target = QFileInfo(path).canonicalFilePath();
    return isInside(target) && QFileInfo(target).isFile();
}

std::optional<QTimeZone> databaseZone(QStringView name)
{
    if (!hasNameSyntax(name) || !isZoneInfoFile(name, systemZoneInfoFolder))
        return std::nullopt;
    const QTimeZone zone(name.toLatin1());
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

} // namespace vantory::TimeZoneName
