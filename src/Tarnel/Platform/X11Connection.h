#pragma once

// What the X11 backends share: Qt's own connection to the X server (one connection for the whole
// application, so our requests are ordered with Qt's drawing), the screen it works on, and the
// handling of what xcb allocates.

#include <cstdlib>
#include <memory>

#include <QString>
#include <xcb/xcb.h>

namespace X11Connection {

// Null on every platform but xcb (offscreen, Wayland) and before the application object exists.
xcb_connection_t* qtConnection();
// The number of the X screen that DISPLAY names (0 when it names none), the one Qt works on.
int defaultScreenNumber();
// That screen; the first one when the display has no screen of that number.
xcb_screen_t* defaultScreen(xcb_connection_t* connection);
// The atom of that name, made when it does not exist yet; XCB_ATOM_NONE when the server fails.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// Root pixels are 32-bit words 0x??RRGGBB in this machine's byte order, as QImage's RGB32 rows are.
bool rootIsRgb32(xcb_connection_t* connection);

struct FreeDeleter
{
    void operator()(void* pointer) const { std::free(pointer); }
};
// A reply or error that xcb allocated.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// "BadMatch (X error 8)"; extension errors by their code alone.
QString describe(const xcb_generic_error_t& error);

} // namespace X11Connection
