#include "X11Connection.h"

#include <array>

#include <QGuiApplication>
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
    for (; screens.rem > 0; --screenNumber, xcb_screen_next(&screens)) {
        if (screenNumber == 0)
            return screens.data;
    }
    return first;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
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
    if (code > 0 && code < int(names.size()))
        return QStringLiteral("%1 (X error %2)").arg(QLatin1String(names[code])).arg(code);
    return QStringLiteral("X error %1").arg(code);
}

} // namespace X11Connection
