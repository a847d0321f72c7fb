/*
 * Finds Qt's X connection and answers questions about its screen, mostly by walking the setup data
 * that xcb already holds. The screen functions build on each other: the number from DISPLAY picks
 * the screen, and the screen's root visual and depth decide the pixel format. Only the atom lookup
 * waits for the server.
 */
#include "X11Connection.h"

#include <QGuiApplication>
#include <QSysInfo>
#include <array>
#include <xcb/xcb.h>

namespace X11Connection {

xcb_connection_t* qtConnection()
{
    const auto* application =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return application ? application->connection() : nullptr;
}

int defaultScreenNumber()
{
    char* host = nullptr;
    int display = 0;
    int screenNumber = 0;
    // The null name makes xcb read DISPLAY. On success it has allocated the host string, which
    // must be freed although only the screen number is used.
    if (!xcb_parse_display(nullptr, &host, &display, &screenNumber))
        return 0;
    std::free(host);
    return screenNumber;
}

xcb_screen_t* defaultScreen(xcb_connection_t* connection)
{
    int screenNumber = defaultScreenNumber();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    xcb_screen_t* first = screens.data;
    // The iterator only steps forward, so the number counts down with it: for screen 1 the first
    // pass lowers it to 0 and the second returns.
    for (; screens.rem > 0; --screenNumber, xcb_screen_next(&screens)) {
        if (screenNumber == 0)
            return screens.data;
    }
    return first;
}

namespace {

const xcb_visualtype_t* rootVisual(const xcb_screen_t& screen)
{
    // The screen gives its root visual only as an id; the colour masks are in the visual itself,
    // which is listed under one of the depths.
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen.root_visual)
                return visuals.data;
        }
    }
    return nullptr;
}

bool hostByteOrderIs(quint8 imageByteOrder)
{
    const quint8 host =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    return imageByteOrder == host;
}

int bitsPerPixel(const xcb_setup_t& setup, quint8 depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(&setup); formats.rem > 0;
         xcb_format_next(&formats)) {
        // Depth and storage size differ: pixels of depth 24 may be stored in 32 bits or packed in
        // 24, so the server's format list is asked. 0 means the depth is not listed.
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    }
    return 0;
}

} // namespace

bool rootIsRgb32(xcb_connection_t* connection)
{
    const xcb_setup_t& setup = *xcb_get_setup(connection);
    const xcb_screen_t& screen = *defaultScreen(connection);
    const xcb_visualtype_t* visual = rootVisual(screen);
    return visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000 &&
           visual->green_mask == 0xff00 && visual->blue_mask == 0xff &&
           (screen.root_depth == 24 || screen.root_depth == 32) &&
           bitsPerPixel(setup, screen.root_depth) == 32 && hostByteOrderIs(setup.image_byte_order);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // With no place given for an error, xcb drops it and returns a null reply, which becomes
    // XCB_ATOM_NONE below.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, qstrlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString describe(const xcb_generic_error_t& error)
{
    // The core protocol's errors, by code.
    static constexpr std::array<const char*, 18> names = {
        nullptr,     "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
        "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
        "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation"};
    const int code = error.error_code;
    // Entry 0 only fills the place before the first code; codes from 18 up have no entry and take
    // the plain form.
    if (code > 0 && code < int(names.size()))
        return QStringLiteral("%1 (X error %2)").arg(QLatin1String(names[code])).arg(code);
    return QStringLiteral("X error %1").arg(code);
}

} // namespace X11Connection
