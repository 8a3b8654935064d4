#include "SettingsCore/Preferences/AutostartEntry.h"

#include "SharedCore/WhiteSpace.h"

#include <QStandardPaths>

namespace vantory::AutostartEntry {

QString filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/com.vantory.app.desktop");
}

bool isHidden(QStringView entryText)
{
    bool inMainGroup = false;
    bool hidden = false;
    for (QStringView rawLine : entryText.split(QLatin1Char('\n'))) {
        const QString line = WhiteSpace::trimmedWhitespaceAndNewlines(rawLine);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || equals < 0)
            continue;
        if (WhiteSpace::trimmedWhitespace(QStringView(line).first(equals)) != QLatin1String("Hidden"))
            continue;
        // Read as the session's key-file reader reads a Boolean; a later line wins.
        const QString value = WhiteSpace::trimmedWhitespace(QStringView(line).sliced(equals + 1));
        hidden = value == QLatin1String("true") || value == QLatin1String("1");
    }
    return hidden;
}

} // namespace vantory::AutostartEntry
