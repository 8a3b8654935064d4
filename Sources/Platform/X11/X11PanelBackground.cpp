/*
 * Finds the colour of a desktop panel by reading the pixels of its dock window from the X server.
 * read() collects the visible docks, picks the one under a given point or else the first, fetches
 * its image and passes it to dominantColor(), which averages the commonest group of similar
 * colours. No dock, a failed image request or an unexpected pixel layout gives no colour. The
 * helpers wait for replies, so read() schedules event processing after them.
 */
#include "Platform/X11/X11PanelBackground.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/XcbReply.h"

#include <QHash>
#include <QList>
#include <QRect>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>

namespace vantory::X11PanelBackground {

namespace {

// More windows than a desktop has; guards against a flood of requests.
constexpr int maximumWindows = 1024;
// The part of a dock that is read: more than any panel's strip.
constexpr int maximumSide = 4096;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 1 asks for an existing atom only: a name that no client has used yet gives XCB_ATOM_NONE
    // instead of being created on the server.
    const XcbReply<xcb_intern_atom_reply_t> reply{
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<xcb_window_t> windowList(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t clientList)
{
    QList<xcb_window_t> windows;
    // The window manager's clients, and the root's own children for docks it does not list (or
    // when no window manager runs).
    if (clientList != XCB_ATOM_NONE) {
        const XcbReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, maximumWindows),
            nullptr)};
        // A missing property has format 0. The value's length is in bytes, so 12 bytes are 3
        // window ids.
        if (reply && reply->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
            windows.append(QList<xcb_window_t>(ids, ids + xcb_get_property_value_length(reply.get()) / 4));
        }
    }
    const XcbReply<xcb_query_tree_reply_t> tree{
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)};
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = std::min(xcb_query_tree_children_length(tree.get()), maximumWindows);
        for (int i = 0; i < count; ++i) {
            // A client that is a direct child of the root is in both lists and would otherwise be
            // examined twice.
            if (!windows.contains(children[i]))
                windows.append(children[i]);
        }
    }
    // Each source is limited by itself, so together they may reach 2048. The cut keeps the window
    // manager's clients, which come first.
    return windows.mid(0, maximumWindows);
}

struct Dock {
    xcb_window_t window = XCB_WINDOW_NONE;
    QRect frame;
};

QList<Dock> docks(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t type = atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dockType = atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    // If either atom does not exist, no window can carry the dock type, and the search ends before
    // any window is asked.
    if (type == XCB_ATOM_NONE || dockType == XCB_ATOM_NONE)
        return {};
    const QList<xcb_window_t> windows = windowList(connection, root, atom(connection, "_NET_CLIENT_LIST"));
    // Every question is sent before the first answer is read: one round trip for all windows.
    QList<xcb_get_property_cookie_t> types;
    for (xcb_window_t window : windows)
        types.append(xcb_get_property(connection, 0, window, type, XCB_ATOM_ATOM, 0, 32));
    QList<xcb_window_t> found;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const XcbReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(connection, types[i], nullptr)};
        // A window closed since the listing gives no reply, and one without the property gives
        // format 0; both are passed over.
        if (!reply || reply->format != 32)
            continue;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        // A window may name several types in order of preference; dock counts wherever it stands
        // among them.
        if (std::find(atoms, atoms + count, dockType) != atoms + count)
            found.append(windows[i]);
    }
    QList<Dock> result;
    for (xcb_window_t window : found) {
        const XcbReply<xcb_get_window_attributes_reply_t> attributes{
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr)};
        const XcbReply<xcb_get_geometry_reply_t> geometry{
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr)};
        // A window's own geometry is relative to its parent, which may be a window manager's
        // frame. Translating its corner (0, 0) gives the place on the root, which read() compares
        // with the point.
        const XcbReply<xcb_translate_coordinates_reply_t> place{xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr)};
        // The server refuses to read the image of a window that is not viewable, so hidden docks
        // are left out here.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry || !place
            || geometry->width == 0 || geometry->height == 0)
            continue;
        result.append({window, QRect(place->dst_x, place->dst_y, geometry->width, geometry->height)});
    }
    return result;
}

// The visual's colour masks, when the window's pixels are 32-bit words with 8 bits per colour.
bool isTrueColor32(const xcb_setup_t* setup, xcb_screen_t* screen, uint8_t depth, xcb_visualid_t visual)
{
    // Depth is not the size of a pixel: depth 24 is usually stored in 32 bits. The server's format
    // list tells which it is.
    bool wordPixels = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            wordPixels = formats.data->bits_per_pixel == 32;
    }
    // With the least significant byte first and the masks below, the bytes run blue, green, red,
    // unused, as QImage's RGB32 words do on a little-endian machine.
    if (!wordPixels || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == visual)
                return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visuals.data->red_mask == 0xff0000
                       && visuals.data->green_mask == 0xff00 && visuals.data->blue_mask == 0xff;
        }
    }
    return false;
}

xcb_screen_t* screenOf(const xcb_setup_t* setup, xcb_window_t root)
{
    // A server can have several screens; the one whose root is ours holds the visuals to search.
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        if (screens.data->root == root)
            return screens.data;
    }
    return nullptr;
}

} // namespace

std::optional<QColor> dominantColor(const QImage& image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return std::nullopt;
    // One 32-bit word per pixel, whatever came in, so that the lines can be read as QRgb below.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    // Buckets of 16 levels per channel: the anti-aliased edges of text and icons spread over many
    // buckets, the background fills one.
    struct Bucket {
        qint64 count = 0;
        std::array<qint64, 3> sum{};
    };
    QHash<int, Bucket> buckets;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = line[x];
            // The top four bits of each channel form the key: (46, 52, 64) gives 2, 3 and 4, so
            // 0x234. There are at most 4096 buckets, and a new one starts at zero.
            Bucket& bucket = buckets[(qRed(pixel) >> 4) << 8 | (qGreen(pixel) >> 4) << 4 | (qBlue(pixel) >> 4)];
            ++bucket.count;
            bucket.sum[0] += qRed(pixel);
            bucket.sum[1] += qGreen(pixel);
            bucket.sum[2] += qBlue(pixel);
        }
    }
    const Bucket* most = nullptr;
    for (const Bucket& bucket : std::as_const(buckets)) {
        if (!most || bucket.count > most->count)
            most = &bucket;
    }
    // Averaging the real values gives the colour itself, not the edge of its bucket: reds of 46,
    // 46 and 48 give 140 / 3 = 46. The image has at least one pixel, so there is a fullest bucket
    // and its count is not zero.
    return QColor(int(most->sum[0] / most->count), int(most->sum[1] / most->count), int(most->sum[2] / most->count));
}

std::optional<QColor> read(X11Connection& connection, std::optional<QPoint> near)
{
    xcb_connection_t* xcb = connection.connection();
    if (!connection.isConnected())
        return std::nullopt;
    const xcb_window_t root = connection.rootWindow();
    const QList<Dock> found = docks(xcb, root);
    connection.scheduleEventProcessing();
    if (found.isEmpty())
        return std::nullopt;
    // Stays the choice when no point is given or no dock contains it.
    Dock dock = found.constFirst();
    if (near) {
        for (const Dock& candidate : found) {
            if (candidate.frame.contains(*near)) {
                dock = candidate;
                break;
            }
        }
    }
    // A dock 5120 pixels wide is read only in its first 4096, which is enough to find its
    // background.
    const uint16_t width = uint16_t(std::min(dock.frame.width(), maximumSide));
    const uint16_t height = uint16_t(std::min(dock.frame.height(), maximumSide));
    const XcbReply<xcb_get_image_reply_t> image{xcb_get_image_reply(
        xcb, xcb_get_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, dock.window, 0, 0, width, height, ~0u), nullptr)};
    connection.scheduleEventProcessing();
    const xcb_setup_t* setup = xcb_get_setup(xcb);
    xcb_screen_t* screen = screenOf(setup, root);
    // Depth and visual are taken from the reply, since a dock may use others than the root window.
    if (!image || !screen || !isTrueColor32(setup, screen, image->depth, image->visual))
        return std::nullopt;
    const int bytes = xcb_get_image_data_length(image.get());
    // Guards the image below against reading past the reply: a dock of 1920 by 32 needs 245760
    // bytes. At the largest size the product is 67108864, which still fits an int.
    if (bytes < int(width) * int(height) * 4)
        return std::nullopt;
    // Rows of 32-bit pixels need no padding; the image only borrows the reply's bytes.
    const QImage pixels(xcb_get_image_data(image.get()), width, height, int(width) * 4, QImage::Format_RGB32);
    // The colour is returned by value, so nothing refers to the reply's bytes once it is freed.
    return dominantColor(pixels);
}

} // namespace vantory::X11PanelBackground
