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

xcb_screen_t* defaultScreen(xcb_connection_t* connection)
{
    char* host = nullptr;
    int display = 0;
    int screenNumber = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber))
        std::free(host);
    else
        screenNumber = 0;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    xcb_screen_t* first = screens.data;
    for (; screens.rem > 0; --screenNumber, xcb_screen_next(&screens)) {
        if (screenNumber == 0)
            return screens.data;
    }
    return first;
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
