/*
 * Owns an X server connection with its xkb key map and state, and turns raw X events into signals
 * for key presses, layout changes, and the coming and going of a compositing manager and a system
 * tray. open() does the set-up that can fail and passes finished handles to the constructor.
 * Afterwards the socket notifier or a scheduled pass leads to processEvents(), which drains the
 * queue through handleEvent(). When the server is lost the notifier is destroyed, and its absence
 * marks the object as disconnected from then on.
 */
#include "Platform/X11/X11Connection.h"

#include "Platform/X11/XcbReply.h"
#include "SharedCore/FileLogger.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>
// The keyboard extension's header names a field `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace vantory {

namespace {

const FileLogger& logger()
{
    static const FileLogger log(LogCategory::hotkeys);
    return log;
}

// The keyboard extension's events share one event code and tell their kind in the second byte.
struct KeyboardEventHeader {
    // Order and size of the fields must match the event's bytes, since handleKeyboardEvent() casts
    // received events to this type.
    uint8_t responseType;
    uint8_t xkbType;
};

void selectKeyboardEvents(xcb_connection_t* connection, qint32 deviceId)
{
    constexpr uint16_t events =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr uint16_t newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    constexpr uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP
                                  | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS
                                  | XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // These cover the six values that handleKeyboardEvent() feeds to xkb_state_update_mask().
    // Without one of them, a change of that part alone would bring no notice and the local state
    // would go stale.
    constexpr uint16_t stateDetails = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH
                                      | XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE
                                      | XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    // In each pair the first mask names the bits to touch and the second gives their new values,
    // so the same mask twice switches those bits on and leaves the others alone.
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = newKeyboardDetails;
    details.newKeyboardDetails = newKeyboardDetails;
    details.affectState = stateDetails;
    details.stateDetails = stateDetails;
    // The map parts are arguments of their own, while the other two kinds are described in
    // `details`. The zeros clear no kind and select none in full.
    xcb_xkb_select_events_aux(connection, xcb_xkb_device_spec_t(deviceId), events, 0, 0, mapParts, mapParts, &details);
    // A held hot key then repeats as presses alone, so a repeat is told from a new press.
    constexpr uint32_t detectableRepeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    // The server answers this request, but nobody reads the answer; discarding it by sequence
    // number keeps it from staying in xcb's queue.
    xcb_discard_reply(connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, detectableRepeat,
                                                           detectableRepeat, 0, 0, 0)
                                      .sequence);
}

} // namespace

bool X11Connection::isReachable(const QByteArray& displayName)
{
    // An empty name would make xcb fall back to DISPLAY.
    if (displayName.isEmpty())
        return false;
    // xcb_connect() returns an object even when it fails, so the error is read from that object
    // and it is disconnected in both cases.
    xcb_connection_t* connection = xcb_connect(displayName.constData(), nullptr);
    const bool reachable = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return reachable;
}

// Without a name DISPLAY is used; a name that is given but empty is not replaced and ends in null
// like an unset DISPLAY. Each failure releases what was acquired up to that point, and once the
// constructor has run the new object owns all the handles.
std::unique_ptr<X11Connection> X11Connection::open(const std::optional<QByteArray>& displayName, QObject* parent)
{
    const QByteArray name = displayName ? *displayName : qgetenv("DISPLAY");
    if (name.isEmpty()) {
        logger().notice(QStringLiteral("No X11 display: global hot keys are unavailable"));
        return nullptr;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        logger().notice(QStringLiteral("No X server on display %1: global hot keys are unavailable")
                            .arg(QString::fromLocal8Bit(name)));
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // For the display ":0.1" the number is 1, so the loop steps once and stops at the second
    // screen. rem counts the screens left; zero means the number lies past the end of the list.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const quint32 root = screens.data->root;

    uint8_t xkbEventBase = 0;
    // Has to precede the other xkb calls on this connection: it agrees on the extension's version
    // and yields the event code by which handleEvent() recognises keyboard events.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEventBase, nullptr)) {
        xcb_disconnect(connection);
        logger().notice(QStringLiteral("The X server has no keyboard extension: global hot keys are unavailable"));
        return nullptr;
    }
    const qint32 deviceId = xkb_x11_get_core_keyboard_device_id(connection);
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // A negative device id means that no core keyboard was found. Each step runs only if the one
    // before it succeeded, so a null state stands for a failure anywhere in the chain; the unref
    // functions accept null.
    xkb_keymap* keymap = deviceId < 0 || !context ? nullptr
                                                  : xkb_x11_keymap_new_from_device(context, connection, deviceId,
                                                                                   XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state = keymap ? xkb_x11_state_new_from_device(keymap, connection, deviceId) : nullptr;
    if (!state) {
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        xcb_disconnect(connection);
        logger().notice(QStringLiteral("The X server's key map cannot be read: global hot keys are unavailable"));
        return nullptr;
    }
    selectKeyboardEvents(connection, deviceId);
    // xcb only queues requests; the flush sends the event selection to the server now.
    xcb_flush(connection);
    std::unique_ptr<X11Connection> opened(
        new X11Connection(connection, root, deviceId, xkbEventBase, context, keymap, state, parent));
    opened->watchSelections(screenNumber);
    return opened;
}

// Takes over the connection, context, key map and state, which the destructor releases. None of
// them may be null.
X11Connection::X11Connection(xcb_connection_t* connection, quint32 rootWindow, qint32 keyboardDeviceId,
                             quint8 xkbEventBase, xkb_context* context, xkb_keymap* keymap, xkb_state* state,
                             QObject* parent)
    : QObject(parent),
      connection_(connection),
      rootWindow_(rootWindow),
      keyboardDeviceId_(keyboardDeviceId),
      xkbEventBase_(xkbEventBase),
      context_(context),
      keymap_(keymap),
      state_(state),
      notifier_(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read))
{
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11Connection::processEvents);
    // Replies read while opening may have brought events along.
    scheduleEventProcessing();
}

X11Connection::~X11Connection()
{
    // The notifier has to go before xcb_disconnect() closes the descriptor it watches.
    notifier_.reset();
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
    xcb_disconnect(connection_);
}

void X11Connection::watchSelections(int screenNumber)
{
    // Changes are asked for before the owners are read, so none falls between the two.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // The extension answers nothing until told which version the client speaks.
        const XcbReply<xcb_xfixes_query_version_reply_t> version{
            xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 1, 0), nullptr)};
        // A base of 0 means that the extension cannot be used; watchSelection() and handleEvent()
        // both test for it. The flags then keep the values read below, as no change notices are
        // requested.
        if (version)
            xfixesEventBase_ = xfixes->first_event;
    }
    const QByteArray screen = QByteArray::number(screenNumber);
    // The flags are written directly, without a signal: open() has not returned the object yet, so
    // nobody can be connected. On screen 0 the names end in S0.
    compositingSelection_ = watchSelection("_NET_WM_CM_S" + screen, compositingManagerRunning_);
    systemTraySelection_ = watchSelection("_NET_SYSTEM_TRAY_S" + screen, systemTrayRunning_);
    scheduleEventProcessing();
}

// Returns the selection's atom, or 0 if the server gave none, in which case `owned` keeps its
// value. A missing answer about the owner counts as not owned.
quint32 X11Connection::watchSelection(const QByteArray& name, bool& owned)
{
    // The 0 has the server create a missing atom, so a selection can be watched before any program
    // has ever claimed it.
    const XcbReply<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(name.size()), name.constData()), nullptr)};
    if (!atom)
        return 0;
    if (xfixesEventBase_ != 0)
        xcb_xfixes_select_selection_input(connection_, rootWindow_, atom->atom,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    const XcbReply<xcb_get_selection_owner_reply_t> owner{
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom->atom), nullptr)};
    owned = owner && owner->owner != XCB_NONE;
    return atom->atom;
}

void X11Connection::setCompositingManagerRunning(bool running)
{
    // A manager that takes over directly from another leaves the flag true and emits nothing.
    if (running == compositingManagerRunning_)
        return;
    // Stored before the signal, so a slot that asks back sees the new value.
    compositingManagerRunning_ = running;
    Q_EMIT compositingManagerChanged(running);
}

void X11Connection::setSystemTrayRunning(bool running)
{
    if (running == systemTrayRunning_)
        return;
    systemTrayRunning_ = running;
    Q_EMIT systemTrayChanged(running);
}

bool X11Connection::isConnected() const
{
    // A missing notifier tells of a loss already handled; the xcb check also catches one that
    // processEvents() has not come across yet.
    return notifier_ && !xcb_connection_has_error(connection_);
}

// While xcb waits for a reply it may read events into its own queue, where no socket activity
// announces them, so code that waits for replies has to call this afterwards. Calls made before
// the timer fires collapse into one pass. That pass runs from the event loop, so no signal is
// emitted in the middle of the calling method.
void X11Connection::scheduleEventProcessing()
{
    if (processingScheduled_ || !notifier_)
        return;
    processingScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        processingScheduled_ = false;
        processEvents();
    });
}

void X11Connection::processEvents()
{
    // A pass scheduled earlier can still arrive after handleDisconnect().
    if (!notifier_)
        return;
    // The poll does not block. It returns null both for an empty queue and for a dead connection,
    // hence the error check after the loop.
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        handleEvent(event.get());
        // A slot may run a nested event loop in which another pass handles the loss of the server;
        // this pass then has to stop.
        if (!notifier_)
            return;
    }
    if (xcb_connection_has_error(connection_))
        handleDisconnect();
}

void X11Connection::handleEvent(const void* genericEvent)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(genericEvent);
    // The top bit marks events that a client sent through the server. Masking it sorts them under
    // the same codes: 0x82 becomes 0x02, a key press.
    const uint8_t type = event->response_type & 0x7f;
    switch (type) {
    case 0:
        // An error of a request nobody checks: nothing waits for it.
        return;
    case XCB_KEY_PRESS: {
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // A key already in the list is repeating. Press, press, release of keycode 24 therefore
        // emits one keyPressed and one keyReleased.
        if (keysDown_.contains(press->detail))
            return;
        keysDown_.append(press->detail);
        Q_EMIT keyPressed(press->detail, press->state);
        return;
    }
    case XCB_KEY_RELEASE: {
        const quint8 key = reinterpret_cast<const xcb_key_release_event_t*>(event)->detail;
        // A release without a recorded press emits nothing, for example after reloadKeymap() has
        // emptied the list.
        if (keysDown_.removeAll(key) > 0)
            Q_EMIT keyReleased(key);
        return;
    }
    case XCB_MAPPING_NOTIFY:
        // The key map held here is not reloaded by this core event; the keyboard extension's own
        // events do that.
        Q_EMIT keyboardMappingChanged();
        return;
    default:
        // The server assigns extension event codes at run time, so they cannot be case labels.
        if (type == xkbEventBase_)
            handleKeyboardEvent(event);
        else if (xfixesEventBase_ != 0 && type == xfixesEventBase_ + XCB_XFIXES_SELECTION_NOTIFY)
            handleSelectionEvent(event);
        return;
    }
}

void X11Connection::handleSelectionEvent(const void* event)
{
    const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    // The owner's window went away, or its client: nobody holds the selection until another takes it.
    const bool owned = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
    if (notify->selection == compositingSelection_)
        setCompositingManagerRunning(owned);
    else if (notify->selection == systemTraySelection_)
        setSystemTrayRunning(owned);
}

void X11Connection::handleKeyboardEvent(const void* event)
{
    const auto* header = static_cast<const KeyboardEventHeader*>(event);
    switch (header->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
        const auto* notify = static_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
        // A notice that leaves the keycodes as they were needs no new key map.
        if (notify->deviceID == keyboardDeviceId_ && (notify->changed & XCB_XKB_NKN_DETAIL_KEYCODES))
            reloadKeymap();
        return;
    }
    case XCB_XKB_MAP_NOTIFY: {
        const auto* notify = static_cast<const xcb_xkb_map_notify_event_t*>(event);
        if (notify->deviceID == keyboardDeviceId_)
            reloadKeymap();
        return;
    }
    case XCB_XKB_STATE_NOTIFY: {
        const auto* notify = static_cast<const xcb_xkb_state_notify_event_t*>(event);
        if (notify->deviceID != keyboardDeviceId_)
            return;
        // The event carries complete values, not differences, so each one replaces the local state
        // in full. The result tells what that altered: pressing Shift changes modifiers only and
        // emits nothing, while switching the layout sets the effective-layout bit.
        const xkb_state_component changed = xkb_state_update_mask(
            state_, notify->baseMods, notify->latchedMods, notify->lockedMods, xkb_layout_index_t(notify->baseGroup),
            xkb_layout_index_t(notify->latchedGroup), xkb_layout_index_t(notify->lockedGroup));
        if (changed & XKB_STATE_LAYOUT_EFFECTIVE)
            Q_EMIT keyboardLayoutChanged();
        return;
    }
    default:
        return;
    }
}

// Builds the new map and state aside and swaps them in only when both exist, so keymap_ and state_
// always belong together and are not null. The old pair is released here, so callers must not keep
// those pointers across a return to the event loop.
void X11Connection::reloadKeymap()
{
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context_, connection_, keyboardDeviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state = keymap ? xkb_x11_state_new_from_device(keymap, connection_, keyboardDeviceId_) : nullptr;
    // Reading the map waited for replies, which may have left events in xcb's queue. This is
    // needed on the failure path too.
    scheduleEventProcessing();
    if (!state) {
        // Keep the last good map; the next change notice tries again.
        xkb_keymap_unref(keymap);
        logger().notice(QStringLiteral("The X server's new key map cannot be read"));
        return;
    }
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
    // Keys held across the reload are forgotten without a keyReleased. If one is still repeating,
    // its next press is reported as new.
    keysDown_.clear();
    Q_EMIT keyboardMappingChanged();
    Q_EMIT keyboardLayoutChanged();
}

void X11Connection::handleDisconnect()
{
    // A closed socket stays readable and would wake the notifier again and again. Dropping it
    // first also makes isConnected() false by the time slots of disconnected() run. The xcb and
    // xkb handles stay allocated until the destructor.
    notifier_.reset();
    keysDown_.clear();
    logger().error(QStringLiteral("The connection to the X server was lost: global hot keys no longer work"));
    Q_EMIT disconnected();
}

} // namespace vantory
