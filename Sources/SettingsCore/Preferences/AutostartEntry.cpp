#include "SettingsCore/Preferences/AutostartEntry.h"

#include "SharedCore/WhiteSpace.h"

#include <QStandardPaths>

#include <optional>

namespace vantory::AutostartEntry {

namespace {

// The Boolean under `key` in the [Desktop Entry] group, read as the session's key-file reader
// reads it: the last line with the key wins, "true" or "1" is true, "false" or "0" is false, and
// any other text is no value at all.
std::optional<bool> booleanValue(QStringView entryText, QStringView key)
{
    bool inMainGroup = false;
    std::optional<bool> value;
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
        if (WhiteSpace::trimmedWhitespace(QStringView(line).first(equals)) != key)
            continue;
        const QString text = WhiteSpace::trimmedWhitespace(QStringView(line).sliced(equals + 1));
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            value = true;
        else if (text == QLatin1String("false") || text == QLatin1String("0"))
            value = false;
        else
            value.reset();
    }
    return value;
}

// A value as a key file's string: backslashes doubled and the characters a line cannot hold escaped.
QString keyFileString(QStringView value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += u"\\\\";
            break;
        case u'\n':
            escaped += u"\\n";
            break;
        case u'\r':
            escaped += u"\\r";
            break;
        case u'\t':
            escaped += u"\\t";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString execArgument(QStringView programPath)
{
    QString argument = QStringLiteral("\"");
    for (const QChar c : programPath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            argument += u'\\';
        argument += c;
        if (c == u'%')
            argument += u'%';
    }
    argument += u'"';
    return argument;
}

QString text(QStringView programPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vantory\n"
                          "Exec=")
           + keyFileString(execArgument(programPath))
           + QStringLiteral("\n"
                            "Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n");
}

QString filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/com.vantory.app.desktop");
}

bool isHidden(QStringView entryText)
{
    return booleanValue(entryText, u"Hidden") == true;
}

bool isSwitchedOff(QStringView entryText)
{
    return isHidden(entryText) || booleanValue(entryText, u"X-GNOME-Autostart-enabled") == false;
}

} // namespace vantory::AutostartEntry
