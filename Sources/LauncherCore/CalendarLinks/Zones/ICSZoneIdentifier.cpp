#include "LauncherCore/CalendarLinks/Zones/ICSZoneIdentifier.h"

#include "SharedCore/AsciiDigits.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace vantory::ICSZoneIdentifier {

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

namespace {

// `root` is the folder's canonical path.
bool isZoneInfoFileIn(QStringView name, QStringView folder, const QString& root)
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

// The system folder's answers, kept for the process: each costs several file-system calls, and a
// feed names the same zones in every event and on every refresh.
struct SystemZoneFiles {
    QMutex mutex;
    QString root = QFileInfo(systemZoneInfoFolder.toString()).canonicalFilePath();
    QHash<QString, bool> answers;
};

SystemZoneFiles& systemZoneFiles()
{
    static SystemZoneFiles files;
    return files;
}

} // namespace

bool isZoneInfoFile(QStringView name, QStringView folder)
{
    return isZoneInfoFileIn(name, folder, QFileInfo(folder.toString()).canonicalFilePath());
}

bool isSystemZoneFile(QStringView name)
{
    SystemZoneFiles& files = systemZoneFiles();
    const QString key = name.toString();
    {
        QMutexLocker lock(&files.mutex);
        if (const auto known = files.answers.constFind(key); known != files.answers.cend())
            return *known;
    }
    const bool answer = isZoneInfoFileIn(name, systemZoneInfoFolder, files.root);
    QMutexLocker lock(&files.mutex);
    // Names are short, but a feed can make up any number of them: past the bound, answers are
    // worked out afresh (and charged to the feed's time budget by the caller).
    if (files.answers.size() < maxCachedNames)
        files.answers.insert(key, answer);
    return answer;
}

std::optional<int> utcOffsetId(QStringView name)
{
    if (name.size() != 9 || !name.startsWith(u"UTC") || (name[3] != u'+' && name[3] != u'-') || name[6] != u':')
        return std::nullopt;
    const std::optional<int> hours = AsciiDigits::field(name, 4, 2);
    const std::optional<int> minutes = AsciiDigits::field(name, 7, 2);
    if (!hours || !minutes || *hours > 14 || *minutes > 59 || (*hours == 14 && *minutes > 0))
        return std::nullopt;
    const int seconds = *hours * 3600 + *minutes * 60;
    return name[3] == u'-' ? -seconds : seconds;
}

std::optional<QTimeZone> platformZone(QStringView name)
{
    if (const std::optional<int> offset = utcOffsetId(name)) {
        // Built from the number, so the text itself never reaches the loader.
        const QTimeZone zone(*offset);
        return zone.isValid() ? std::optional(zone) : std::nullopt;
    }
    if (!hasNameSyntax(name) || !isSystemZoneFile(name))
        return std::nullopt;
    const QTimeZone zone(name.toLatin1());
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

} // namespace vantory::ICSZoneIdentifier
