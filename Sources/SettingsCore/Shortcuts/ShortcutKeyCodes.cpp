/*
 * Translates between key names and virtual key codes through one shared table, built on first use.
 */
#include "SettingsCore/Shortcuts/ShortcutKeyCodes.h"

#include "SettingsCore/Shortcuts/KeyNameTable.h"

namespace vantory::ShortcutKeyCodes {

namespace {

const KeyNameTable<quint16>& keyCodes()
{
    // Codes must be unique, because the reverse lookup keeps only the last name inserted for a
    // code. Code 0 is a real key, "a", so it cannot stand for "no key"; a failed lookup returns an
    // empty optional instead.
    static const KeyNameTable<quint16> codes{
        {u'a', 0},   {u'b', 11}, {u'c', 8},   {u'd', 2},  {u'e', 14}, {u'f', 3},  {u'g', 5},  {u'h', 4},
        {u'i', 34},  {u'j', 38}, {u'k', 40},  {u'l', 37}, {u'm', 46}, {u'n', 45}, {u'o', 31}, {u'p', 35},
        {u'q', 12},  {u'r', 15}, {u's', 1},   {u't', 17}, {u'u', 32}, {u'v', 9},  {u'w', 13}, {u'x', 7},
        {u'y', 16},  {u'z', 6},  {u'0', 29},  {u'1', 18}, {u'2', 19}, {u'3', 20}, {u'4', 21}, {u'5', 23},
        {u'6', 22},  {u'7', 26}, {u'8', 28},  {u'9', 25}, {u'-', 27}, {u'=', 24}, {u'[', 33}, {u']', 30},
        {u'\\', 42}, {u';', 41}, {u'\'', 39}, {u',', 43}, {u'.', 47}, {u'/', 44}, {u'`', 50},
    };
    return codes;
}

} // namespace

std::optional<quint16> keyCode(QStringView key)
{
    return keyCodes().code(key);
}
std::optional<QString> key(quint16 keyCode)
{
    return keyCodes().key(keyCode);
}
// The reference stays valid until the program exits, since the table is a function-local static.
const QMap<QString, quint16>& table()
{
    return keyCodes().codes();
}

} // namespace vantory::ShortcutKeyCodes
