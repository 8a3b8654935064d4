/*
 * Acts as a second X client beside the application under test: it fakes keys and pointer moves,
 * takes grabs and selections, and reads back what the server and the window manager made of them.
 * It has a connection apart from Qt's, so Qt's event loop sees none of its events; they wait until
 * readEvents() sorts them into the key counts, the clock time and the last answered ping. Requests
 * are only buffered by xcb, so methods that change something mostly end in sync(), which proves
 * the server has handled them. The waiting methods go further and ask the window manager or the
 * application a question whose answer comes after earlier work. Key names need the keymap, so
 * check isConnected() before using the client.
 */
#include "Platform/X11/Server/X11TestClient.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>
// The keyboard extension's header names a field `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vantory::test {

namespace {

// Reads the first screen, the same one root_ is taken from.
quint32 screenWhitePixel(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->white_pixel;
}

} // namespace

// An empty result means the session is fit for the test; otherwise the text is the reason to give
// for skipping. The first variable must be exactly "1", while any non-empty window manager name
// will do.
std::optional<std::string> whyNoWindowManagerSession()
{
    if (qgetenv("VANTORY_PRIVATE_X11_SESSION") != "1" || qgetenv("VANTORY_X11_WINDOW_MANAGER").isEmpty())
        return "runs only inside Tests/TestSupport/run-in-x11-session with a window manager";
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return "needs the xcb platform";
    return std::nullopt;
}

// On a failed connection the rest is left undone, and isConnected() reports it through the
// connection's error state. xcb_connect never returns null, so the destructor can disconnect
// either way.
X11TestClient::X11TestClient()
{
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_))
        return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // libxkbcommon needs the extension set up on this very connection before it reads a keymap
    // from it, and so do the keyboard controls requests in holdUntilRepeated().
    xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    reloadKeymap();
}

// Both unref functions accept null, which covers a failed connection. Disconnecting makes the
// server drop this client's windows, selections and grabs, so destroying the object also serves to
// play a client that goes away.
X11TestClient::~X11TestClient()
{
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
    xcb_disconnect(connection_);
}

bool X11TestClient::isConnected() const
{
    return keymap_ && !xcb_connection_has_error(connection_);
}

// The keymap is a snapshot, so a change of the server's layout shows only after another call. If
// the new one can't be read, keymap_ is null and isConnected() turns false.
void X11TestClient::reloadKeymap()
{
    xkb_keymap_unref(keymap_);
    keymap_ = xkb_x11_keymap_new_from_device(context_, connection_, xkb_x11_get_core_keyboard_device_id(connection_),
                                             XKB_KEYMAP_COMPILE_NO_FLAGS);
}

// A place is an XKB key name, which stands for a position on the keyboard and not for a symbol:
// "AC01" is the same key in every layout. Core X keycodes go no higher than 255, so the narrowing
// loses nothing. An unknown name throws, so that a typing mistake can't pass as a key that did
// nothing.
quint8 X11TestClient::keycode(const char* place) const
{
    const xkb_keycode_t code = xkb_keymap_key_by_name(keymap_, place);
    if (code == XKB_KEYCODE_INVALID)
        throw std::runtime_error(std::string("no key at ") + place);
    return quint8(code);
}

void X11TestClient::chord(const QList<const char*>& places)
{
    pressKeys(places);
    releaseKeys(places);
}

// Keys go down in list order, so modifiers belong at the front. XTest reads the time argument as a
// delay, and XCB_CURRENT_TIME is 0: each press happens at once.
void X11TestClient::pressKeys(const QList<const char*>& places)
{
    for (const char* place : places)
        xcb_test_fake_input(connection_, XCB_KEY_PRESS, keycode(place), XCB_CURRENT_TIME, root_, 0, 0, 0);
    sync();
}

// Last down, first up: Control, Alt, T are let go as T, Alt, Control, so the modifiers are still
// held when the main key rises.
void X11TestClient::releaseKeys(const QList<const char*>& places)
{
    for (auto it = places.crbegin(); it != places.crend(); ++it)
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, keycode(*it), XCB_CURRENT_TIME, root_, 0, 0, 0);
    sync();
}

// Sends the events straight to one window instead of faking input, so key grabs don't see them and
// the server's own key state stays as it was. That is why the modifier state has to be worked out
// here.
void X11TestClient::sendKeys(quint32 window, const QList<const char*>& places)
{
    // The modifier each key is bound to, as the server's modifier map says.
    xcb_get_modifier_mapping_reply_t* map =
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
    // The map is eight rows of keycodes_per_modifier codes, one row for each modifier bit. With
    // four codes a row, a key found at index 9 is in row 2 and gives 1 << 2 = 4, the Control mask.
    // A key in no row, or a missing map, gives 0.
    const auto modifierOf = [&](quint8 code) -> quint16 {
        if (!map)
            return 0;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < map->keycodes_per_modifier; ++i)
                if (codes[modifier * map->keycodes_per_modifier + i] == code)
                    return quint16(1u << modifier);
        return 0;
    };
    quint16 state = 0;
    const auto send = [&](quint8 type, const char* place) {
        const quint8 code = keycode(place);
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = code;
        event.time = XCB_CURRENT_TIME;
        event.root = root_;
        event.event = window;
        event.child = XCB_NONE;
        event.root_x = event.root_y = event.event_x = event.event_y = 1;
        // A modifier's own bit is in its press and its release; the bits of keys still down are
        // added to it. Control then T gives 4 and 4 for the presses, 4 for Control's release and 0
        // for T's, as the releases go in the order of the presses.
        event.state = state | modifierOf(code);
        event.same_screen = 1;
        // The mask, not the event's type, picks the receivers: a client that selects only key
        // presses on the window gets the releases too.
        xcb_send_event(connection_, 1, window, XCB_EVENT_MASK_KEY_PRESS, reinterpret_cast<const char*>(&event));
        if (type == XCB_KEY_PRESS)
            state |= modifierOf(code);
        else
            state &= quint16(~modifierOf(code));
    };
    for (const char* place : places)
        send(XCB_KEY_PRESS, place);
    for (const char* place : places)
        send(XCB_KEY_RELEASE, place);
    std::free(map);
    sync();
}

// True only if the last key repeats and the server's clock passed the repeat delay while it was
// held. If repeat is off, the keys are still pressed and released, but without the wait. The list
// must not be empty.
bool X11TestClient::holdUntilRepeated(const QList<const char*>& places, int timeoutMSecs)
{
    xcb_xkb_get_controls_reply_t* controls =
        xcb_xkb_get_controls_reply(connection_, xcb_xkb_get_controls(connection_, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    const quint32 delay = controls ? controls->repeatDelay : 0;
    bool repeats = controls && (controls->enabledControls & XCB_XKB_BOOL_CTRL_REPEAT_KEYS);
    std::free(controls);
    xcb_get_keyboard_control_reply_t* keyboard =
        xcb_get_keyboard_control_reply(connection_, xcb_get_keyboard_control(connection_), nullptr);
    const quint8 last = keycode(places.constLast());
    // auto_repeats has one bit for each keycode: code 38 is bit 6 of byte 4. Both the global
    // switch and this bit must be on.
    repeats = repeats && keyboard && ((keyboard->auto_repeats[last / 8] >> (last % 8)) & 1);
    std::free(keyboard);
    pressKeys(places);
    // Read after the press was handled, so the measured time is never longer than the real hold.
    // The subtraction below is unsigned and survives the clock wrapping round: from 0xFFFFFFF0 to
    // 5 is 21 ms.
    const quint32 pressed = serverTime();
    // The server repeats a held key from a timer that it runs before it reads another request: once
    // a request finds its clock past the delay, the repeat comes before the answer to the next one.
    const bool repeated =
        repeats && QTest::qWaitFor([&] { return quint32(serverTime() - pressed) > delay; }, timeoutMSecs);
    // This is the next request that the repeat comes before; the keys may only be released after
    // it.
    sync();
    releaseKeys(places);
    return repeated;
}

// Gets the server's time in milliseconds from the notice of a property change on a tiny window off
// the screen, made on the first call and kept. Returns 0 if no notice came.
quint32 X11TestClient::serverTime()
{
    if (!clockWindow_) {
        clockWindow_ = xcb_generate_id(connection_);
        const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, clockWindow_, root_, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    }
    // Without this a missing notice would pass off the time of an earlier call as the current one.
    clockTime_.reset();
    // An empty append changes nothing, and its notice carries the time the server handled it.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, clockWindow_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    // The notice comes before the answer, and is read with it.
    sync();
    // Key presses and ping answers queued in the meantime are recorded as well, so reading the
    // clock loses none of them.
    readEvents();
    return clockTime_.value_or(0);
}

void X11TestClient::movePointer(int x, int y)
{
    // A detail of 0 makes the coordinates absolute; 1 would make them relative to the pointer.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, qint16(x), qint16(y), 0);
    sync();
}

void X11TestClient::click(int x, int y)
{
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, qint16(x), qint16(y), 0);
    // Button events happen where the pointer is, so the motion must come first and their own
    // coordinates don't matter.
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    sync();
}

// Returns true only if the window manager answered before each step, after the last one and after
// the release. Each wait has the full timeout to itself.
bool X11TestClient::drag(int fromX, int fromY, int toX, int toY, int timeoutMSecs)
{
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, qint16(fromX), qint16(fromY), 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    // A window manager starts a move once the pointer has gone a few pixels with the button down,
    // from where the pointer is then: each step reaches it after it handled the one before.
    constexpr int steps = 10;
    bool answered = true;
    for (int step = 1; answered && step <= steps; ++step) {
        // Waiting ahead of the motion means that the first round covers the button press.
        answered = waitForWindowManager(timeoutMSecs);
        // Multiplying before dividing keeps rounding errors from adding up, and the last step
        // lands exactly on the target: from 100 to 205, step 3 is at 131 and step 10 at 205.
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                            qint16(fromX + (toX - fromX) * step / steps), qint16(fromY + (toY - fromY) * step / steps),
                            0);
    }
    answered = answered && waitForWindowManager(timeoutMSecs);
    // Let go whatever happened: a button left down would hold the pointer for the tests after.
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    // The wait stands first so that the release is waited for even after a failed step.
    return waitForWindowManager(timeoutMSecs) && answered;
}

// Refused when another client holds the pointer. A granted grab lasts until ungrabPointer() or the
// end of the connection.
bool X11TestClient::grabPointer()
{
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return granted;
}

void X11TestClient::ungrabPointer()
{
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    sync();
}

// A probe that ends by releasing the pointer, so it would also end a grab this client already
// held.
bool X11TestClient::canGrabPointer()
{
    if (!grabPointer())
        return false;
    ungrabPointer();
    return true;
}

bool X11TestClient::canGrabKeyboard()
{
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        connection_,
        xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    if (granted) {
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        sync();
    }
    return granted;
}

// Creates the atom if the server doesn't know it yet, so asking for an unsupported name is
// harmless: it simply matches nothing. Each call is a round trip.
quint32 X11TestClient::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, quint16(strlen(name)), name), nullptr);
    const quint32 atom = reply ? quint32(reply->atom) : quint32(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// What the window manager names active, which can differ for a while from the server's
// inputFocus(). The length of 1 counts 32-bit units, hence the check for 4 bytes. 0 stands for no
// answer or no property.
quint32 X11TestClient::activeWindow()
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    quint32 window = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
        window = *static_cast<const quint32*>(xcb_get_property_value(reply));
    std::free(reply);
    return window;
}

// Besides a window this can be 0 for no focus or 1 for the pointer root.
quint32 X11TestClient::inputFocus()
{
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const quint32 window = reply ? quint32(reply->focus) : 0;
    std::free(reply);
    return window;
}

// Three parties must agree in turn: the window manager's property, the server's focus, then Qt's
// own idea of the active window. Each of the two waits has the full timeout.
bool X11TestClient::waitUntilFocused(QWidget& window, int timeoutMSecs)
{
    const quint32 id = quint32(window.winId());
    if (!QTest::qWaitFor([&] { return activeWindow() == id && inputFocus() == id; }, timeoutMSecs))
        return false;
    // The focus-in is on the application's connection by now: have it read and handled.
    QGuiApplication::sync();
    return QTest::qWaitForWindowActive(&window, timeoutMSecs);
}

bool X11TestClient::hasWindowState(quint32 window, const char* state)
{
    const quint32 wanted = atom(state);
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    bool found = false;
    if (reply) {
        const auto* atoms = static_cast<const quint32*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes are 3 atoms.
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            found = found || atoms[i] == wanted;
    }
    std::free(reply);
    return found;
}

namespace {

// Empty if the window or the property is missing, or if it has another type, as the server then
// returns no data.
std::optional<quint32> cardinalProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<quint32> value;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const quint32*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

} // namespace

int X11TestClient::numberOfDesktops()
{
    return int(cardinalProperty(connection_, root_, atom("_NET_NUMBER_OF_DESKTOPS")).value_or(0));
}

int X11TestClient::currentDesktop()
{
    // Desktops count from 0, so -1 is needed to say that none is published.
    const std::optional<quint32> current = cardinalProperty(connection_, root_, atom("_NET_CURRENT_DESKTOP"));
    return current ? int(*current) : -1;
}

// Only the window manager can switch, so this sends it a request through the root window and waits
// until it publishes the new number.
bool X11TestClient::switchToDesktop(int number, int timeoutMSecs)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = root_;
    message.type = atom("_NET_CURRENT_DESKTOP");
    message.data.data32[0] = quint32(number);
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    sync();
    return QTest::qWaitFor([&] { return currentDesktop() == number; }, timeoutMSecs);
}

std::optional<quint32> X11TestClient::windowDesktop(quint32 window)
{
    return cardinalProperty(connection_, window, atom("_NET_WM_DESKTOP"));
}

bool X11TestClient::supports(const char* hint)
{
    const quint32 wanted = atom(hint);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const quint32*>(xcb_get_property_value(reply));
        // value_len counts items, here atoms, unlike xcb_get_property_value_length(), which counts
        // bytes.
        found = std::find(atoms, atoms + reply->value_len, wanted) != atoms + reply->value_len;
    }
    std::free(reply);
    return found;
}

// Viewable means that the window and all its ancestors are mapped, so a window inside an unmapped
// frame doesn't count. A destroyed window gives no reply, hence false.
bool X11TestClient::isViewable(quint32 window)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

// Listed from bottom to top, as the window manager publishes it.
QList<quint32> X11TestClient::stackingOrder()
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, root_, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    QList<quint32> order;
    if (reply) {
        const auto* windows = static_cast<const quint32*>(xcb_get_property_value(reply));
        order = QList<quint32>(windows, windows + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return order;
}

// In the order 5, 9, 7, window 7 is above 9 because index 2 is past 1. A window not listed has
// index -1 and makes the answer false.
bool X11TestClient::isStackedAbove(quint32 upper, quint32 lower)
{
    const QList<quint32> order = stackingOrder();
    const qsizetype upperAt = order.lastIndexOf(upper);
    const qsizetype lowerAt = order.lastIndexOf(lower);
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

quint16 X11TestClient::modifierState()
{
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
    // The low eight bits are the modifiers, locks included; mouse buttons start at bit 8. Control
    // with the left button down is 0x104 and gives 0x04.
    const quint16 state = reply ? reply->mask & 0xff : 0;
    std::free(reply);
    return state;
}

// The checked request waits for the server's verdict, an error if another client has the same key
// and modifiers. The modifiers match exactly: a grab for Control doesn't cover Control with Num
// Lock on.
bool X11TestClient::grab(const char* place, quint16 modifiers)
{
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_grab_key_checked(connection_, 0, root_, modifiers, keycode(place),
                                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool granted = !error;
    std::free(error);
    return granted;
}

void X11TestClient::ungrab(const char* place, quint16 modifiers)
{
    xcb_ungrab_key(connection_, keycode(place), root_, modifiers);
    sync();
}

// Leaves the combination free, so a grab of the same combination that this client already had is
// gone afterwards.
bool X11TestClient::canGrab(const char* place, quint16 modifiers)
{
    if (!grab(place, modifiers))
        return false;
    ungrab(place, modifiers);
    return true;
}

// The new window is the owner. The selection is given up when that window is destroyed or this
// client disconnects, which is how tests make an owner vanish.
quint32 X11TestClient::takeSelection(const char* name)
{
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(connection_, window, atom(name), XCB_CURRENT_TIME);
    sync();
    return window;
}

// Opens a window the window manager treats like any program's, and whose key presses
// keyPressesIn() counts. Returns 0, with the window destroyed, if it isn't viewable in time.
quint32 X11TestClient::openTypingWindow(int x, int y, int width, int height, int timeoutMSecs)
{
    const xcb_window_t window = xcb_generate_id(connection_);
    // xcb takes the values in the order of the mask bits, so the background pixel must precede the
    // event mask.
    const quint32 values[] = {screenWhitePixel(connection_), XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, qint16(x), qint16(y), quint16(width),
                      quint16(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const QByteArray title("Terminal");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        quint32(title.size()), title.constData());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        quint32(title.size()), title.constData());
    // WM_HINTS: the input hint set, the focus taken when the window manager gives it.
    const quint32 hints[9] = {1, 1};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    // WM_NORMAL_HINTS: placed where the program asks.
    quint32 sizeHints[18] = {};
    sizeHints[0] = 1 | 2 | 4 | 8; // user and program position and size
    sizeHints[1] = quint32(x);
    sizeHints[2] = quint32(y);
    sizeHints[3] = quint32(width);
    sizeHints[4] = quint32(height);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, sizeHints);
    xcb_map_window(connection_, window);
    sync();
    // Registering the window makes readEvents() count its presses; those of unregistered windows
    // are dropped.
    keyPresses_.insert(window, 0);
    if (!QTest::qWaitFor([&] { return isViewable(window); }, timeoutMSecs)) {
        destroyWindow(window);
        return 0;
    }
    return window;
}

// Takes whatever has arrived without waiting for more. The round trips for the atoms first bring
// in the events the server sent before them.
void X11TestClient::readEvents()
{
    const xcb_atom_t userTime = atom("_NET_WM_USER_TIME");
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t ping = atom("_NET_WM_PING");
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit marks events sent by a client. Dropping it lets presses from sendKeys() and
        // ping answers through like the server's own.
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            if (keyPresses_.contains(press->event)) {
                ++keyPresses_[press->event];
                // Tells the window manager when the user last typed here, which it can weigh
                // against another window asking for the focus.
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, press->event, userTime, XCB_ATOM_CARDINAL, 32,
                                    1, &press->time);
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == clockWindow_)
                clockTime_ = notify->time;
        } else if (type == XCB_CLIENT_MESSAGE) {
            // An answer to a ping of this client's: the window manager's own pings carry no number.
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->window == root_ && message->format == 32 && message->type == protocols
                && message->data.data32[0] == ping && message->data.data32[3] != 0)
                lastPingAnswered_ = std::max(lastPingAnswered_, message->data.data32[3]);
        }
        std::free(event);
    }
    // Polling doesn't send the property changes buffered above.
    xcb_flush(connection_);
}

int X11TestClient::keyPressesIn(quint32 window)
{
    readEvents();
    return keyPresses_.value(window);
}

// Asks the window manager to estimate the frame of a fresh window that is never mapped. Its answer
// shows that it has got to the request, and so past events it read earlier. A new window each time
// means that an old answer can't be taken for this one. False at once if the hint isn't supported.
bool X11TestClient::waitForWindowManager(int timeoutMSecs)
{
    if (!supports("_NET_REQUEST_FRAME_EXTENTS"))
        return false;
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    sync();
    const auto answered = [&] {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        // A complete answer has four values, one for each side of the frame.
        const bool found = reply && reply->format == 32 && reply->value_len == 4;
        std::free(reply);
        return found;
    };
    const bool handled = QTest::qWaitFor(answered, timeoutMSecs);
    destroyWindow(window);
    return handled;
}

// Each round has the full timeout, so the whole call can take twice as long.
bool X11TestClient::waitForWindowManagerAndApplication(int timeoutMSecs)
{
    // What the application asked (a map, a raise, an activation) reaches the server first, so the
    // window manager reads it before the question below.
    QGuiApplication::sync();
    // The focus the window manager gave meanwhile reaches it as focus events after its answer, and
    // only then does it name the window active: a second question waits for those.
    for (int round = 0; round < 2; ++round) {
        if (!waitForWindowManager(timeoutMSecs))
            return false;
    }
    // The focus events on the application's connection by now: have them read and handled.
    QGuiApplication::sync();
    return true;
}

bool X11TestClient::waitForApplication(int timeoutMSecs, QWindow* answering)
{
    if (!answering) {
        const QList<QWindow*> windows = QGuiApplication::allWindows();
        // Only a window with a platform handle exists on the server; calling winId() on another
        // would create it.
        const auto shown = std::find_if(windows.cbegin(), windows.cend(), [](QWindow* w) { return w->handle(); });
        answering = shown == windows.cend() ? nullptr : *shown;
    }
    if (!answering || !answering->handle())
        return false;
    const xcb_window_t window = xcb_window_t(answering->winId());
    if (!watchesRoot_) {
        // The answer goes to the root window, to the clients that watch its own structure or its
        // children's.
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // This replaces only this client's own mask on the root window; what the window manager
        // selected there stays.
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        watchesRoot_ = true;
    }
    // The application answers a ping from the events it reads in order, with the message as it came:
    // a number of this client's own, where the window manager puts none, tells the answer apart.
    const quint32 number = ++pingsSent_;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("_NET_WM_PING");
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = window;
    message.data.data32[3] = number;
    // With an empty mask the event goes to the client that created the window, here the
    // application.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    sync();
    // The application lives in this process, so the wait has to run its event loop for it to
    // answer at all.
    if (!QTest::qWaitFor(
            [&] {
                readEvents();
                return lastPingAnswered_ >= number;
            },
            timeoutMSecs))
        return false;
    // Its input reaches the widgets from a queue of Qt's own.
    QGuiApplication::sync();
    return true;
}

quint32 X11TestClient::focusWindowOfItsOwn()
{
    // Out of the window manager's hands, so that only this client moves the focus.
    const xcb_window_t window = xcb_generate_id(connection_);
    const quint32 overrideRedirect = 1;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 700, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(connection_, window);
    // The server refuses the focus to a window that isn't viewable. With override-redirect the map
    // takes effect at once, so no wait is needed in between.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sync();
    return window;
}

void X11TestClient::destroyWindow(quint32 window)
{
    xcb_destroy_window(connection_, window);
    sync();
}

// Any request with a reply would do: the server handles one connection's requests in order, so the
// answer proves the earlier ones are done, and events they caused here are already queued. It says
// nothing about how other clients reacted.
void X11TestClient::sync()
{
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

} // namespace vantory::test
