/*
 * Resolves a shortcut to a keycode and core modifier masks, grabs that on the server and records
 * it in grabs_, the list that presses are later matched against. The masks come from the server's
 * modifier map, stay cached in masks_ and are dropped on a mapping change, which then resolves
 * each grab afresh. A press delivered through a grab is only remembered in pendingPress_, and the
 * release of the same key runs the handler. Requests that wait for an answer are followed by
 * scheduleEventProcessing(), as key events may have been read in the meantime.
 */
#include "Platform/X11/X11KeyGrabber.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyPositions.h"
#include "Platform/X11/XcbReply.h"
#include "SettingsCore/Shortcuts/ShortcutKeySyms.h"
#include "SharedCore/FileLogger.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace vantory {

namespace {

const FileLogger& logger()
{
    static const FileLogger log(LogCategory::hotkeys);
    return log;
}

// The modifiers a shortcut can name; the lock keys and the pointer buttons of a key event's
// state are not among them.
constexpr quint16 shortcutModifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2
                                         | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

// Looks through each layout and shift level of the key, so a modifier key is recognised even when
// the wanted symbol sits on a shifted level or a second layout, as Meta often does on an Alt key.
// A key without layouts skips the loops and gives false.
bool keyProduces(xkb_keymap* keymap, xkb_keycode_t keycode, std::initializer_list<xkb_keysym_t> wanted)
{
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, layout);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, level, &syms);
            for (int i = 0; i < count; ++i) {
                for (const xkb_keysym_t sym : wanted) {
                    if (syms[i] == sym)
                        return true;
                }
            }
        }
    }
    return false;
}

} // namespace

X11KeyGrabber::X11KeyGrabber(X11Connection* connection, QObject* parent)
    : QObject(parent),
      connection_(connection),
      grabsAreGlobal_(!isWaylandSession())
{
    // Without a connection no signal is wired up, and isConnected() keeps refusing whatever is
    // asked later.
    if (!connection)
        return;
    if (!grabsAreGlobal_)
        logger().notice(QStringLiteral("A Wayland session: X11 key grabs are not global, hot keys are unavailable"));
    connect(connection, &X11Connection::keyPressed, this, &X11KeyGrabber::handleKeyPress);
    connect(connection, &X11Connection::keyReleased, this, &X11KeyGrabber::handleKeyRelease);
    connect(connection, &X11Connection::keyboardMappingChanged, this, &X11KeyGrabber::handleMappingChange);
    // The server drops a client's grabs with its connection, and no release can arrive for a press
    // still waiting, so both records are emptied without any request.
    connect(connection, &X11Connection::disconnected, this, [this] {
        grabs_.clear();
        pendingPress_.reset();
    });
}

X11KeyGrabber::~X11KeyGrabber()
{
    if (!isConnected())
        return;
    for (const Grab& grab : std::as_const(grabs_))
        ungrabOnServer(grab);
    // Ungrab requests only sit in xcb's output buffer. Nothing here waits for a reply, which would
    // send them, so they are flushed explicitly.
    xcb_flush(connection_->connection());
}

bool X11KeyGrabber::isConnected() const
{
    // The QPointer turns null when the connection object is destroyed, so this covers a connection
    // that never existed, one already deleted and one whose server has gone.
    return connection_ && connection_->isConnected();
}

bool X11KeyGrabber::isWaylandSession()
{
    // Either sign is enough: a WAYLAND_DISPLAY that is set and not empty, or a session type of
    // "wayland" in any letter case.
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || qEnvironmentVariable("XDG_SESSION_TYPE").compare(u"wayland", Qt::CaseInsensitive) == 0;
}

bool X11KeyGrabber::grabsAreGlobal() const
{
    return isConnected() && grabsAreGlobal_;
}

bool X11KeyGrabber::grab(const ShortcutIdentity& shortcut)
{
    if (!grabsAreGlobal())
        return false;
    // A shortcut that is already held succeeds without a second entry, so a single ungrab()
    // releases it.
    for (const Grab& held : std::as_const(grabs_)) {
        if (held.shortcut == shortcut)
            return true;
    }
    const std::optional<Grab> grab = resolve(shortcut);
    // grabs_ grows only after the server has granted the whole set, so a refused shortcut leaves
    // no trace in the list.
    if (!grab || !grabOnServer(*grab))
        return false;
    grabs_.append(*grab);
    return true;
}

void X11KeyGrabber::ungrab(const ShortcutIdentity& shortcut)
{
    for (qsizetype i = 0; i < grabs_.size(); ++i) {
        if (grabs_[i].shortcut != shortcut)
            continue;
        // Copied out of the list because the release needs the keycode and masks the grab was made
        // with, not those the key map would give now.
        const Grab grab = grabs_.takeAt(i);
        if (isConnected()) {
            // Waits until the server has let go, so another application can take the shortcut
            // as soon as this returns.
            ungrabOnServer(grab);
            waitForServer();
        }
        return;
    }
}

void X11KeyGrabber::setPressHandler(PressHandler handler)
{
    pressHandler_ = std::move(handler);
}

X11KeyGrabber::ModifierMasks X11KeyGrabber::modifierMasks()
{
    // Press handling asks for the masks each time. The cache spares it a round trip to the server
    // until handleMappingChange() empties it.
    if (masks_)
        return *masks_;
    ModifierMasks masks;
    if (isConnected()) {
        xcb_connection_t* connection = connection_->connection();
        xkb_keymap* keymap = connection_->keymap();
        const XcbReply<xcb_get_modifier_mapping_reply_t> reply{
            xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr)};
        connection_->scheduleEventProcessing();
        if (reply) {
            const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
            const int perModifier = reply->keycodes_per_modifier;
            // Shift, Lock and Control (0 to 2) are fixed; the others are wherever the map puts them.
            for (int modifier = 3; modifier < 8; ++modifier) {
                // The modifier's index is its bit: index 4 (Mod2) gives 1 << 4 = 16. The reply
                // holds one row of perModifier keycodes for each modifier, so with 4 per row the
                // keys of Mod2 start at entry 16.
                const auto mask = quint16(1u << modifier);
                for (int i = 0; i < perModifier; ++i) {
                    const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
                    // Zero fills the unused places of a row and is no key.
                    if (keycode == 0)
                        continue;
                    // The first modifier that holds a matching key wins; later rows do not replace
                    // a mask already found.
                    if (!masks.numLock && keyProduces(keymap, keycode, {XK_Num_Lock}))
                        masks.numLock = mask;
                    if (!masks.super && keyProduces(keymap, keycode, {XK_Super_L, XK_Super_R}))
                        masks.super = mask;
                    if (!masks.alt && keyProduces(keymap, keycode, {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R}))
                        masks.alt = mask;
                }
            }
        }
    }
    // Where the map names no such key, the usual places.
    if (!masks.super)
        masks.super = XCB_MOD_MASK_4;
    if (!masks.alt)
        masks.alt = XCB_MOD_MASK_1;
    // heldShortcut() strips the Num Lock bit from each press. Were that bit also Super or Alt, a
    // shortcut with that modifier could never match, so Num Lock then counts as absent.
    if (masks.numLock == masks.super || masks.numLock == masks.alt)
        masks.numLock = 0;
    masks_ = masks;
    return masks;
}

std::optional<quint8> X11KeyGrabber::keycode(const QString& key) const
{
    // Uses the connection unchecked: callers make sure of isConnected() first.
    xkb_keymap* keymap = connection_->keymap();
    if (const std::optional<QString> place = X11KeyPositions::xkbKeyName(key)) {
        const xkb_keycode_t found = xkb_keymap_key_by_name(keymap, place->toLatin1().constData());
        // Core key grabs carry the keycode in 8 bits, while an XKB key map may number keys higher.
        // Such a key falls through to the search by symbol.
        if (found != XKB_KEYCODE_INVALID && found <= 255)
            return quint8(found);
    }
    // A server whose key map names its keys otherwise: the key that prints the key's symbol on the
    // first layout.
    const std::optional<quint32> keySym = ShortcutKeySyms::keySym(key);
    if (!keySym)
        return std::nullopt;
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap); keycode <= last; ++keycode) {
        const xkb_keysym_t* syms = nullptr;
        // Only the unshifted level of the first layout is compared, and the lowest matching
        // keycode wins.
        if (xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &syms) > 0 && syms[0] == *keySym)
            return quint8(keycode);
    }
    return std::nullopt;
}

// Joins the fixed bits of Control and Shift with the looked-up bits of the other two. With Super
// on Mod4, control and command give 4 | 64 = 68.
quint16 X11KeyGrabber::modifierMask(const QSet<ShortcutModifier>& modifiers)
{
    const ModifierMasks masks = modifierMasks();
    quint16 mask = 0;
    for (const ShortcutModifier modifier : modifiers) {
        switch (modifier) {
        case ShortcutModifier::control:
            mask |= XCB_MOD_MASK_CONTROL;
            break;
        case ShortcutModifier::option:
            mask |= masks.alt;
            break;
        case ShortcutModifier::shift:
            mask |= XCB_MOD_MASK_SHIFT;
            break;
        case ShortcutModifier::command:
            mask |= masks.super;
            break;
        }
    }
    return mask;
}

std::optional<X11KeyGrabber::Grab> X11KeyGrabber::resolve(const ShortcutIdentity& shortcut)
{
    // A grab of a bare key on the root window would take that key from every application, so a
    // shortcut without modifiers is refused.
    if (shortcut.modifiers.isEmpty())
        return std::nullopt;
    const std::optional<quint8> code = keycode(shortcut.key);
    if (!code)
        return std::nullopt;
    // The Num Lock mask is stored with the grab so that a later release covers the same variants,
    // even after masks_ has changed.
    return Grab{shortcut, *code, modifierMask(shortcut.modifiers), modifierMasks().numLock};
}

bool X11KeyGrabber::grabOnServer(const Grab& grab)
{
    xcb_connection_t* connection = connection_->connection();
    // The server matches a grab's modifiers exactly, so each lock state needs its own grab. For
    // Control (4) with Num Lock on Mod2 (16) the masks are 4, 6, 20 and 22.
    QList<quint16> lockVariants{0, XCB_MOD_MASK_LOCK};
    // With no Num Lock bit, or with one the shortcut already contains, the extra variants would
    // only repeat the first two.
    if (grab.numLock && !(grab.modifiers & grab.numLock))
        lockVariants << grab.numLock << quint16(grab.numLock | XCB_MOD_MASK_LOCK);
    // All variants are requested before the first answer is checked, so they share the wait.
    QList<xcb_void_cookie_t> cookies;
    for (const quint16 locks : std::as_const(lockVariants)) {
        // The asynchronous modes keep keyboard and pointer events flowing while the grab is
        // active, instead of freezing them until the client allows more.
        cookies << xcb_grab_key_checked(connection, 0, connection_->rootWindow(), grab.modifiers | locks, grab.keycode,
                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    bool granted = true;
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        // BadAccess: another client holds the combination. Every cookie is checked, so no error
        // is left for the event queue.
        const XcbReply<xcb_generic_error_t> error{xcb_request_check(connection, cookie)};
        if (error)
            granted = false;
    }
    connection_->scheduleEventProcessing();
    if (!granted) {
        // Release the variants that were granted: a shortcut is held whole or not at all.
        ungrabOnServer(grab);
        waitForServer();
    }
    return granted;
}

// Releasing a combination this client does not hold has no effect on the server, so this also
// cleans up after a partly refused grab. The variants must be built as in grabOnServer(), or some
// would stay grabbed. The requests are only queued: the caller flushes or waits.
void X11KeyGrabber::ungrabOnServer(const Grab& grab)
{
    xcb_connection_t* connection = connection_->connection();
    QList<quint16> lockVariants{0, XCB_MOD_MASK_LOCK};
    if (grab.numLock && !(grab.modifiers & grab.numLock))
        lockVariants << grab.numLock << quint16(grab.numLock | XCB_MOD_MASK_LOCK);
    for (const quint16 locks : std::as_const(lockVariants))
        xcb_ungrab_key(connection, grab.keycode, connection_->rootWindow(), grab.modifiers | locks);
}

void X11KeyGrabber::waitForServer()
{
    xcb_connection_t* connection = connection_->connection();
    // The focus itself is of no interest; the request is used because it has a reply, and the
    // server handles a client's requests in order. A failed request gives null, which free()
    // accepts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    connection_->scheduleEventProcessing();
}

std::optional<ShortcutIdentity> X11KeyGrabber::heldShortcut(quint8 keycode, quint16 modifiers)
{
    const quint16 numLock = modifierMasks().numLock;
    // Leaves only what a shortcut can name. Control with Caps Lock and Num Lock on Mod2 arrives as
    // 4 + 2 + 16 = 22 and becomes 4, which equals the stored mask.
    const quint16 pressed = modifiers & shortcutModifierBits & ~numLock;
    for (const Grab& grab : std::as_const(grabs_))
        if (grab.keycode == keycode && grab.modifiers == pressed)
            return grab.shortcut;
    return std::nullopt;
}

void X11KeyGrabber::handleKeyPress(quint8 keycode, quint16 modifiers)
{
    const std::optional<ShortcutIdentity> shortcut = heldShortcut(keycode, modifiers);
    if (!shortcut)
        return;
    // The press made the grab hold the whole keyboard until this key goes up: what the action opens
    // (the meeting list) could take neither the keyboard nor the pointer before then, and the window
    // that had the focus would count as having lost it. The action runs at the release.
    pendingPress_ = PendingPress{keycode, *shortcut};
}

void X11KeyGrabber::handleKeyRelease(quint8 keycode)
{
    // Only the keycode has to match: the user may let go of the modifiers before the key, and the
    // shortcut still runs.
    if (!pendingPress_ || pendingPress_->keycode != keycode)
        return;
    // The handler may give this grab back: hand it a copy.
    const ShortcutIdentity shortcut = std::exchange(pendingPress_, std::nullopt)->shortcut;
    // Works on a copy, so the handler can replace itself through setPressHandler() while it runs.
    if (const PressHandler handler = pressHandler_)
        handler(shortcut);
}

bool X11KeyGrabber::pressReachedApplication(quint32 keycode, quint32 state)
{
    // Narrowing a larger keycode to 8 bits would turn it into another key: 0x126 would pass for
    // 0x26.
    if (!isConnected() || keycode > 0xFF)
        return false;
    const std::optional<ShortcutIdentity> shortcut = heldShortcut(quint8(keycode), quint16(state & 0xFFFF));
    if (!shortcut)
        return false;
    // The pop-up may close in the handler: not while its own key event is being delivered.
    QMetaObject::invokeMethod(
        this,
        [this, shortcut = *shortcut] {
            // The handler is looked up when the queued call runs, not when the key was pressed. If
            // the grabber is destroyed before that, Qt drops the call.
            if (const PressHandler handler = pressHandler_)
                handler(shortcut);
        },
        Qt::QueuedConnection);
    return true;
}

void X11KeyGrabber::handleMappingChange()
{
    // Must come before resolve(), which would otherwise compare each grab against the old masks
    // and find nothing changed.
    masks_.reset();
    if (!isConnected())
        return;
    // Keys are places and rarely move, but the modifier map may: take each grab again where its
    // keycode or masks changed.
    for (qsizetype i = 0; i < grabs_.size();) {
        const Grab grab = grabs_[i];
        const std::optional<Grab> now = resolve(grab.shortcut);
        if (now && now->keycode == grab.keycode && now->modifiers == grab.modifiers && now->numLock == grab.numLock) {
            ++i;
            continue;
        }
        // Old variants go first: old and new sets can overlap, and releasing afterwards would undo
        // part of the new grab.
        ungrabOnServer(grab);
        if (now && grabOnServer(*now)) {
            grabs_[i++] = *now;
        } else {
            logger().notice(QStringLiteral("A global hot key could not be taken again after a keyboard change"));
            grabs_.removeAt(i);
        }
    }
    // Sends releases that no later request has pushed out, as when the last shortcut no longer
    // resolves to a key.
    xcb_flush(connection_->connection());
}

} // namespace vantory
