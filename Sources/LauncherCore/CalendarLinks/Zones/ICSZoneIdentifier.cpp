#include "LauncherCore/CalendarLinks/Zones/ICSZoneIdentifier.h"

#include "SharedCore/AsciiDigits.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace vantory::ICSZoneIdentifier {

namespace {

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

bool isSystemZoneFile(QStringView name)
{
    SystemZoneFiles& files = systemZoneFiles();
    const QString key = name.toString();
    {
        QMutexLocker lock(&files.mutex);
        if (const auto known = files.answers.constFind(key); known != files.answers.cend())
            return *known;
    }
    const bool answer = TimeZoneName::isZoneInfoFile(name, systemZoneInfoFolder, files.root);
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
