/*
 * Translates between shortcut key names and XKB place names. Both directions read the same table,
 * so a pair added there works either way.
 */
#include "Platform/X11/X11KeyPositions.h"

#include "SettingsCore/Shortcuts/KeyNameTable.h"

namespace vantory::X11KeyPositions {

namespace {

const KeyNameTable<QString>& positions()
{
    // Built on the first call and shared from then on. The names follow the rows of the keyboard:
    // AB is the bottom letter row, AC the home row, AD the one above and AE the digits, numbered
    // from the left. So q is AD01, p is AD10, and 0 is AE10 because it follows 9. The backslash
    // and backquote keys have names of their own.
    static const KeyNameTable<QString> table{
        {u'a', QStringLiteral("AC01")},  {u'b', QStringLiteral("AB05")},  {u'c', QStringLiteral("AB03")},
        {u'd', QStringLiteral("AC03")},  {u'e', QStringLiteral("AD03")},  {u'f', QStringLiteral("AC04")},
        {u'g', QStringLiteral("AC05")},  {u'h', QStringLiteral("AC06")},  {u'i', QStringLiteral("AD08")},
        {u'j', QStringLiteral("AC07")},  {u'k', QStringLiteral("AC08")},  {u'l', QStringLiteral("AC09")},
        {u'm', QStringLiteral("AB07")},  {u'n', QStringLiteral("AB06")},  {u'o', QStringLiteral("AD09")},
        {u'p', QStringLiteral("AD10")},  {u'q', QStringLiteral("AD01")},  {u'r', QStringLiteral("AD04")},
        {u's', QStringLiteral("AC02")},  {u't', QStringLiteral("AD05")},  {u'u', QStringLiteral("AD07")},
        {u'v', QStringLiteral("AB04")},  {u'w', QStringLiteral("AD02")},  {u'x', QStringLiteral("AB02")},
        {u'y', QStringLiteral("AD06")},  {u'z', QStringLiteral("AB01")},  {u'1', QStringLiteral("AE01")},
        {u'2', QStringLiteral("AE02")},  {u'3', QStringLiteral("AE03")},  {u'4', QStringLiteral("AE04")},
        {u'5', QStringLiteral("AE05")},  {u'6', QStringLiteral("AE06")},  {u'7', QStringLiteral("AE07")},
        {u'8', QStringLiteral("AE08")},  {u'9', QStringLiteral("AE09")},  {u'0', QStringLiteral("AE10")},
        {u'-', QStringLiteral("AE11")},  {u'=', QStringLiteral("AE12")},  {u'[', QStringLiteral("AD11")},
        {u']', QStringLiteral("AD12")},  {u'\\', QStringLiteral("BKSL")}, {u';', QStringLiteral("AC10")},
        {u'\'', QStringLiteral("AC11")}, {u',', QStringLiteral("AB08")},  {u'.', QStringLiteral("AB09")},
        {u'/', QStringLiteral("AB10")},  {u'`', QStringLiteral("TLDE")},
    };
    return table;
}

} // namespace

std::optional<QString> xkbKeyName(QStringView key)
{
    // The table's code is the place: "q" gives "AD01", whatever the layout prints there.
    return positions().code(key);
}
std::optional<QString> key(QStringView xkbKeyName)
{
    // The opposite way, "AD01" gives "q". The table holds its places as QString, so the view is
    // copied into one.
    return positions().key(xkbKeyName.toString());
}

} // namespace vantory::X11KeyPositions
