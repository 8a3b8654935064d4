/*
 * Translates between key names and X11 keysyms, using one table for both directions. It is created
 * at the first lookup and not changed afterwards.
 */
#include "SettingsCore/Shortcuts/ShortcutKeySyms.h"

#include "SettingsCore/Shortcuts/KeyNameTable.h"

// Only the keysym constants: no X library is linked here.
#include <X11/keysym.h>

namespace vantory::ShortcutKeySyms {

namespace {

// Letters use the lower-case keysym, the one on the unshifted level of every Latin layout.
const KeyNameTable<quint32>& keySyms()
{
    // The names should match those in ShortcutKeyCodes: a key found in only one table could be
    // recorded but not grabbed, or the reverse. Each keysym appears once, so the reverse lookup
    // gives back the name it came from.
    static const KeyNameTable<quint32> syms{
        {u'a', XK_a},          {u'b', XK_b},         {u'c', XK_c},           {u'd', XK_d},
        {u'e', XK_e},          {u'f', XK_f},         {u'g', XK_g},           {u'h', XK_h},
        {u'i', XK_i},          {u'j', XK_j},         {u'k', XK_k},           {u'l', XK_l},
        {u'm', XK_m},          {u'n', XK_n},         {u'o', XK_o},           {u'p', XK_p},
        {u'q', XK_q},          {u'r', XK_r},         {u's', XK_s},           {u't', XK_t},
        {u'u', XK_u},          {u'v', XK_v},         {u'w', XK_w},           {u'x', XK_x},
        {u'y', XK_y},          {u'z', XK_z},         {u'0', XK_0},           {u'1', XK_1},
        {u'2', XK_2},          {u'3', XK_3},         {u'4', XK_4},           {u'5', XK_5},
        {u'6', XK_6},          {u'7', XK_7},         {u'8', XK_8},           {u'9', XK_9},
        {u'-', XK_minus},      {u'=', XK_equal},     {u'[', XK_bracketleft}, {u']', XK_bracketright},
        {u'\\', XK_backslash}, {u';', XK_semicolon}, {u'\'', XK_apostrophe}, {u',', XK_comma},
        {u'.', XK_period},     {u'/', XK_slash},     {u'`', XK_grave},
    };
    return syms;
}

} // namespace

std::optional<quint32> keySym(QStringView key)
{
    return keySyms().code(key);
}
// Takes the unshifted keysym: XK_k gives "k", but XK_K, which Shift produces, gives nothing, as
// does XK_exclam for Shift and 1 on a US layout.
std::optional<QString> key(quint32 keySym)
{
    return keySyms().key(keySym);
}
// Ordered by key name, since it is a QMap, not by keysym or by the order of the entries above.
const QMap<QString, quint32>& table()
{
    return keySyms().codes();
}

} // namespace vantory::ShortcutKeySyms
