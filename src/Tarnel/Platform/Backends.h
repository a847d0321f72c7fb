#pragma once

// The one place that chooses and constructs the platform's backends. Everything else asks here for
// the interface, or is handed one (tests hand in their fakes), and never names a backend. The screen
// is read through the desktop's portal in a Wayland session and from the X server otherwise; every
// other choice is X11's: on another platform (offscreen tests, Wayland without Xwayland) those
// backends report that they cannot do their work rather than failing later.
//
// The shared backends are made on first use, after the application object, and never released.
// GUI thread only.

#include <memory>

class AppLauncher;
class CustomShortcuts;
class CompositingManager;
class DesktopServices;
class GlobalHotkeys;
class KeyEventLocks;
class LoginItem;
class RepaintWatch;
class ScreenCaptureAccess;
class ScreenGrabber;
class TrayItem;
class UpdateChecker;
class WindowActivation;
class WindowBackdrop;
class WindowLister;
class WorkArea;

namespace Backends {

ScreenGrabber& screenGrabber();
WindowLister& windowLister();
RepaintWatch& repaintWatch();
WindowBackdrop& windowBackdrop();
ScreenCaptureAccess& screenCaptureAccess();
// The desktop's own services; DesktopServices::shared() answers them while no fake is installed.
DesktopServices& desktopServices();
AppLauncher& appLauncher();
WindowActivation& windowActivation();
// Whether the display composites translucent windows; CompositingManager::shared() answers it
// while no fake is installed.
CompositingManager& compositingManager();
KeyEventLocks& keyEventLocks();
// Looks for updates at the feed address the build names.
UpdateChecker& updateChecker();
// Opens this program, as it is installed now, when the user logs in.
LoginItem& loginItem();

// What the desktop reports of its panels over a channel of its own (sway), else none.
WorkArea* workArea();

// The desktop's keyboard settings where the capture commands can be added to them (GNOME), else none.
CustomShortcuts* customShortcuts();

// Hot keys belong to the one registry that grabs them: a new backend, owned by the caller, whose
// grabs end with it. X11 grabs on X11; in a Wayland session the desktop's shortcuts portal where it
// offers one, else none (the desktop's keyboard settings bind the capture commands).
std::unique_ptr<GlobalHotkeys> makeGlobalHotkeys();

// The application's item in the desktop's tray, owned by the caller: on the session bus where a tray
// watches it there, as on every Wayland desktop, else a window of ours that an X11 tray takes in.
std::unique_ptr<TrayItem> makeTrayItem();

} // namespace Backends
