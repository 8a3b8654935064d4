/*
 * Keeps one fixed table of colour texts with their names and answers from it: the ordered list,
 * the first colour not yet taken, and the name for a text. The list and the name lookup are each
 * built from the table on first use and then kept, so an entry changed in the table reaches both.
 */
#include "Vantory/Settings/CalendarColorPalette.h"

#include <QHash>

#include <array>
#include <utility>

namespace vantory::CalendarColorPalette {

namespace {

using namespace Qt::StringLiterals;

struct Entry {
    QString hex;
    QString name;
};

const std::array<Entry, 8>& entries()
{
    static const std::array<Entry, 8> table{{
        {u"#34C759"_s, u"Green"_s},
        {u"#0A84FF"_s, u"Blue"_s},
        {u"#FF9F0A"_s, u"Orange"_s},
        {u"#BF5AF2"_s, u"Purple"_s},
        {u"#FF375F"_s, u"Pink"_s},
        {u"#64D2FF"_s, u"Cyan"_s},
        {u"#FFD60A"_s, u"Yellow"_s},
        {u"#AC8E68"_s, u"Brown"_s},
    }};
    return table;
}

} // namespace

const QStringList& colors()
{
    static const QStringList list = [] {
        QStringList hexes;
        for (const Entry& entry : entries())
            hexes.append(entry.hex);
        return hexes;
    }();
    return list;
}

QString nextColor(const QSet<QString>& avoiding)
{
    // Both sides are raised to upper case, so "#34c759" in `avoiding` rules out Green and, with
    // nothing else taken, "#0A84FF" is returned.
    QSet<QString> taken;
    for (const QString& hex : avoiding)
        taken.insert(hex.toUpper());
    for (const QString& hex : colors()) {
        if (!taken.contains(hex.toUpper()))
            return hex;
    }
    return colors().front();
}

std::optional<QString> name(QStringView hex)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> byHex;
        for (const Entry& entry : entries())
            byHex.insert(entry.hex.toUpper(), entry.name);
        return byHex;
    }();
    const auto found = names.constFind(hex.toString().toUpper());
    if (found == names.cend())
        return std::nullopt;
    return *found;
}

} // namespace vantory::CalendarColorPalette
