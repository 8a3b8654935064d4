/*
 * Queries the windows of an X display, and closes them, over a single xcb connection that lives as
 * long as the object. Each query sends its request and blocks for the reply, so an answer holds
 * only for the moment the server gave it. A window destroyed in the meantime brings no reply,
 * which becomes false, an empty value or 0. Call `isConnected` first: `windows` reads the
 * connection's set-up data, which a failed connection does not have.
 */
#include "X11WindowTree.h"

#include <QSet>

#include <cstdlib>
#include <cstring>

namespace vantory::test {

// xcb_connect returns an object even on failure, so the destructor has to disconnect in either
// case.
X11WindowTree::X11WindowTree() : connection_(xcb_connect(nullptr, nullptr))
{
}

X11WindowTree::~X11WindowTree()
{
    xcb_disconnect(connection_);
}

bool X11WindowTree::isConnected() const
{
    return xcb_connection_has_error(connection_) == 0;
}

QList<xcb_window_t> X11WindowTree::windows()
{
    QList<xcb_window_t> found;
    // The walk starts at the first screen's root, which is not itself part of the result.
    QList<xcb_window_t> pending{xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root};
    while (!pending.isEmpty()) {
        const xcb_window_t window = pending.takeLast();
        // A window that went away after its parent listed it stays in the result, but nothing
        // below it is added.
        if (xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                pending.append(children[i]);
                found.append(children[i]);
            }
            free(tree);
        }
    }
    return found;
}

bool X11WindowTree::isViewable(xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    // Viewable means that the window and all its ancestors are mapped.
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return viewable;
}

bool X11WindowTree::isOverrideRedirect(xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    const bool overrideRedirect = attributes && attributes->override_redirect;
    free(attributes);
    return overrideRedirect;
}

xcb_atom_t X11WindowTree::atom(const char* name)
{
    // The 0 has the server create an atom it does not know yet, so XCB_ATOM_NONE means that no
    // reply came.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

QByteArray X11WindowTree::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // The length counts 32-bit units: 256 * 4 = 1024 bytes, and a longer value is cut there.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, name, type, 0, 256), nullptr);
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

int X11WindowTree::colourCount(xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry)
        return 0;
    const uint16_t width = geometry->width, height = geometry->height;
    free(geometry);
    // The server refuses this for a window that is not viewable, which then counts 0 colours.
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
    if (!image)
        return 0;
    // The server's 24-bit screens hold each pixel in 32 bits.
    const int length = xcb_get_image_data_length(image) / 4;
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    QSet<uint32_t> colours;
    // The top byte is no colour: 0xff102030 and 0x00102030 count as one.
    for (int i = 0; i < length; ++i)
        colours.insert(pixels[i] & 0xffffffu);
    free(image);
    return int(colours.size());
}

void X11WindowTree::requestClose(xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the event goes to the client that created the window.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

bool X11WindowTree::killClient(xcb_window_t window)
{
    // Checked, so that the answer comes once the server has handled the request.
    xcb_generic_error_t* error = xcb_request_check(connection_, xcb_kill_client_checked(connection_, window));
    free(error);
    // A broken connection yields no error either, so it is ruled out separately.
    return error == nullptr && isConnected();
}

} // namespace vantory::test
