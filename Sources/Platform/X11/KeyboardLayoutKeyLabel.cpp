/*
 * Translates between the recorder's key codes, places on the keyboard and what the active layout
 * prints there. label() goes from key code to key name to xkb place to keycode and then reads the
 * symbol; keyCode() takes the same steps backwards and leaves the layout out. Key map and state
 * are borrowed from the connection at each call and nothing is cached, so layoutChanged() is the
 * cue to ask again.
 */
#include "Platform/X11/KeyboardLayoutKeyLabel.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyPositions.h"
#include "SettingsCore/Shortcuts/ShortcutKeyCodes.h"
#include "SharedCore/Graphemes.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <QHash>

namespace vantory {

namespace {

// A dead key prints the accent it adds, in its spacing form.
char32_t spacingAccent(quint32 keySym)
{
    static const QHash<quint32, char32_t> accents{
        {XK_dead_grave, U'`'},
        {XK_dead_acute, U'\u00B4'},
        {XK_dead_circumflex, U'^'},
        {XK_dead_tilde, U'~'},
        {XK_dead_macron, U'\u00AF'},
        {XK_dead_breve, U'\u02D8'},
        {XK_dead_abovedot, U'\u02D9'},
        {XK_dead_diaeresis, U'\u00A8'},
        {XK_dead_abovering, U'\u02DA'},
        {XK_dead_doubleacute, U'\u02DD'},
        {XK_dead_caron, U'\u02C7'},
        {XK_dead_cedilla, U'\u00B8'},
        {XK_dead_ogonek, U'\u02DB'},
        {XK_dead_iota, U'\u037A'},
        {XK_dead_voiced_sound, U'\u309B'},
        {XK_dead_semivoiced_sound, U'\u309C'},
    };
    // Zero stands for a keysym that is not in the table.
    return accents.value(keySym, 0);
}

} // namespace

KeyboardLayoutKeyLabel::KeyboardLayoutKeyLabel(X11Connection* connection, QObject* parent)
    : QObject(parent),
      connection_(connection)
{
    if (connection)
        connect(connection, &X11Connection::keyboardLayoutChanged, this, &KeyboardLayoutKeyLabel::layoutChanged);
}

bool KeyboardLayoutKeyLabel::isConnected() const
{
    // The pointer becomes null when the connection object is destroyed, so a deleted object and a
    // lost server both read as not connected.
    return connection_ && connection_->isConnected();
}

std::optional<QString> KeyboardLayoutKeyLabel::label(quint16 keyCode) const
{
    if (!isConnected())
        return std::nullopt;
    const std::optional<QString> key = ShortcutKeyCodes::key(keyCode);
    const std::optional<QString> place = key ? X11KeyPositions::xkbKeyName(*key) : std::nullopt;
    if (!place)
        return std::nullopt;
    xkb_keymap* keymap = connection_->keymap();
    const xkb_keycode_t keycode = xkb_keymap_key_by_name(keymap, place->toLatin1().constData());
    if (keycode == XKB_KEYCODE_INVALID)
        return std::nullopt;
    // Asked for each key, because a key may have fewer layouts than the keyboard as a whole.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(connection_->keyboardState(), keycode);
    if (layout == XKB_LAYOUT_INVALID)
        return std::nullopt;
    const xkb_keysym_t* syms = nullptr;
    // Level 0 is the unshifted symbol, whatever modifiers are held at the moment. A level may
    // carry several symbols; the first is taken.
    if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &syms) < 1)
        return std::nullopt;
    return labelForKeySym(syms[0]);
}

std::optional<quint16> KeyboardLayoutKeyLabel::keyCode(quint32 x11Keycode) const
{
    if (!isConnected())
        return std::nullopt;
    // A keycode without a place in the key map gives null here.
    const char* place = xkb_keymap_key_get_name(connection_->keymap(), x11Keycode);
    if (!place)
        return std::nullopt;
    const std::optional<QString> key = X11KeyPositions::key(QString::fromLatin1(place));
    return key ? ShortcutKeyCodes::keyCode(*key) : std::nullopt;
}

std::optional<QString> KeyboardLayoutKeyLabel::labelForKeySym(quint32 keySym)
{
    char32_t character = spacingAccent(keySym);
    // Keysyms outside the accent table get the general conversion, whose zero means no character
    // at all, as for a function key.
    if (!character)
        character = xkb_keysym_to_utf32(keySym);
    if (!character)
        return std::nullopt;
    const QString text = QString::fromUcs4(&character, 1);
    const QChar::Category category = QChar::category(character);
    // Tab and Escape convert to control characters and the space bar to a blank, so none of them
    // gets a label.
    if (category == QChar::Other_Control || category == QChar::Other_Format || QChar::isSpace(character))
        return std::nullopt;
    const QString upper = text.toUpper();
    // é becomes É, one grapheme for one, and the capital is used; ß becomes SS, two for one, and
    // stays small.
    return Graphemes::count(upper) == Graphemes::count(text) ? upper : text;
}

} // namespace vantory
