#pragma once

// Whether the desktop session is a Wayland one, and what follows from it before the application
// object exists. In a Wayland session the screen is read only through the desktop's portal, even
// when the interface runs on Xwayland: an X11 grab there shows nothing of the Wayland windows.

#include <QString>

namespace WaylandSession {

// XDG_SESSION_TYPE says "wayland", or, without it, WAYLAND_DISPLAY is set.
bool isActive();

// Whether the desktop's own screenshot dialog lets the user pick a window (GNOME's and KDE's do,
// the wlroots desktops' only an area).
bool desktopChoosesWindows();

// Whether the desktop is sway, whose keys are bound in its configuration file.
bool desktopIsSway();

// Whether the desktop asks the user before a program may read the screen, as GNOME's portal does
// once; the wlroots desktops' and KDE's portals never ask.
bool desktopAsksFirst();

// In a Wayland session with Xwayland, the interface runs on X11 (unless the user chose a platform in
// QT_QPA_PLATFORM): there panels are placed where they are asked to be, which a Wayland compositor
// does not allow. Call before the application object is made.
void preferXwayland();

} // namespace WaylandSession
