/*
 * Maps each platform interface to a concrete backend, looking at the session where the choice
 * depends on it. Shared backends live in function-local statics, so the first call constructs one
 * and later calls return the same object. The portal's grabber, its permission store and its
 * capture access are wired together here, the store being passed to both others. Hot keys and the
 * tray item are instead made anew for each caller, who owns them.
 */
#include "Backends.h"

#include "QuilloryCore/Product/BuildInfo.h"
#include "Tarnel/Platform/GnomeCustomShortcuts.h"
#include "Tarnel/Platform/NetworkUpdateChecker.h"
#include "Tarnel/Platform/NoGlobalHotkeys.h"
#include "Tarnel/Platform/PortalGlobalHotkeys.h"
#include "Tarnel/Platform/PortalPermissionStore.h"
#include "Tarnel/Platform/PortalScreenCaptureAccess.h"
#include "Tarnel/Platform/PortalScreenGrabber.h"
#include "Tarnel/Platform/ProcessAppLauncher.h"
#include "Tarnel/Platform/StatusNotifierItem.h"
#include "Tarnel/Platform/SwayWorkArea.h"
#include "Tarnel/Platform/X11CompositingManager.h"
#include "Tarnel/Platform/X11GlobalHotkeys.h"
#include "Tarnel/Platform/X11KeyEventLocks.h"
#include "Tarnel/Platform/X11RepaintWatch.h"
#include "Tarnel/Platform/X11ScreenCaptureAccess.h"
#include "Tarnel/Platform/X11ScreenGrabber.h"
#include "Tarnel/Platform/X11ShiftedKeys.h"
#include "Tarnel/Platform/X11TrayItem.h"
#include "Tarnel/Platform/X11WindowActivation.h"
#include "Tarnel/Platform/X11WindowBackdrop.h"
#include "Tarnel/Platform/X11WindowLister.h"
#include "Tarnel/Platform/XdgDesktopServices.h"
#include "Tarnel/Platform/WaylandSession.h"
#include "Tarnel/Platform/XdgLoginItem.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace Backends {

// Never released: destroyed at exit, after the application object, a backend could reach for a
// display connection that is already gone.
template <typename Backend> Backend& sharedInstance()
{
    // Each Backend type gets a static of its own, so one call site or many share one instance per
    // type. This needs a default constructor; backends that take arguments keep their own static
    // in the functions below.
    static Backend* const backend = new Backend;
    return *backend;
}

namespace {

// XDG_CURRENT_DESKTOP lists the desktop and the ones it derives from ("ubuntu:GNOME").
bool isGnome()
{
    // Whole entries are compared, so "ubuntu:GNOME" splits into "ubuntu" and "GNOME" and matches.
    // An unset variable gives no matching entry, hence false.
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
        .split(QLatin1Char(':'))
        .contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}

// The portal knows a program outside a sandbox by an empty id, or, in newer versions, by its own.
PortalPermissionStore& portalPermissionStore()
{
    static PortalPermissionStore* const store = new PortalPermissionStore(
        QDBusConnection::sessionBus(), {QString(), QString::fromUtf8(BuildInfo::applicationID)});
    return *store;
}

PortalScreenGrabber& portalScreenGrabber()
{
    // The arguments are evaluated on the first call only, so whether the desktop chooses the
    // windows is settled then for the rest of the run.
    static PortalScreenGrabber* const grabber = new PortalScreenGrabber(
        QDBusConnection::sessionBus(), portalPermissionStore(), WaylandSession::desktopChoosesWindows());
    return *grabber;
}

} // namespace

// In a Wayland session only the desktop's portal shows the screen, also to a program on Xwayland.
ScreenGrabber& screenGrabber()
{
    // Tested before anything is constructed, so a Wayland session never creates the X11 grabber
    // here.
    if (WaylandSession::isActive())
        return portalScreenGrabber();
    return sharedInstance<X11ScreenGrabber>();
}

WindowLister& windowLister()
{
    return sharedInstance<X11WindowLister>();
}

RepaintWatch& repaintWatch()
{
    return sharedInstance<X11RepaintWatch>();
}

WindowBackdrop& windowBackdrop()
{
    return sharedInstance<X11WindowBackdrop>();
}

ScreenCaptureAccess& screenCaptureAccess()
{
    if (WaylandSession::isActive()) {
        // Takes the same grabber that screenGrabber() returns in this session, so that access and
        // capture work through one object rather than two with separate state.
        static PortalScreenCaptureAccess* const access =
            new PortalScreenCaptureAccess(portalScreenGrabber(), portalPermissionStore());
        return *access;
    }
    return sharedInstance<X11ScreenCaptureAccess>();
}

DesktopServices& desktopServices()
{
    return sharedInstance<XdgDesktopServices>();
}

AppLauncher& appLauncher()
{
    return sharedInstance<ProcessAppLauncher>();
}

WindowActivation& windowActivation()
{
    return sharedInstance<X11WindowActivation>();
}

CompositingManager& compositingManager()
{
    return sharedInstance<X11CompositingManager>();
}

KeyEventLocks& keyEventLocks()
{
    return sharedInstance<X11KeyEventLocks>();
}

UpdateChecker& updateChecker()
{
    // A feed that does not answer within this time counts as a failed check.
    constexpr std::chrono::seconds feedTimeout(15);
    // The feed address and the time limit are fixed when the checker is first asked for.
    static NetworkUpdateChecker* const checker =
        new NetworkUpdateChecker(QUrl(QString::fromUtf8(BuildInfo::updateFeed)), feedTimeout);
    return *checker;
}

LoginItem& loginItem()
{
    // The program's path comes from the application object, which must therefore exist before the
    // first call.
    static XdgLoginItem* const item = new XdgLoginItem(QCoreApplication::applicationFilePath());
    return *item;
}

WorkArea* workArea()
{
    // Both conditions are tested on each call, before the static is reached: outside sway the
    // caller gets null and must handle it, and no object is made. The socket's path is read once,
    // on the first call that passes.
    if (!WaylandSession::isActive() || qEnvironmentVariableIsEmpty("SWAYSOCK"))
        return nullptr;
    static SwayWorkArea* const area = new SwayWorkArea(qEnvironmentVariable("SWAYSOCK"));
    return area;
}

CustomShortcuts* customShortcuts()
{
    // Null on other desktops, so callers must test the pointer before they offer to add shortcuts.
    return isGnome() ? &sharedInstance<GnomeCustomShortcuts>() : nullptr;
}

std::unique_ptr<GlobalHotkeys> makeGlobalHotkeys()
{
    // X11 is settled first, so the session bus is not asked about the portal there.
    if (!WaylandSession::isActive())
        return std::make_unique<X11GlobalHotkeys>();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The portal backend is given the function that names shifted keys, which keeps the X11 lookup
    // out of its own code.
    if (PortalGlobalHotkeys::isOffered(bus))
        return std::make_unique<PortalGlobalHotkeys>(bus, &X11ShiftedKeys::shiftedKeyName);
    return std::make_unique<NoGlobalHotkeys>();
}

std::unique_ptr<TrayItem> makeTrayItem()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // A Wayland session takes the bus item even when no tray watches yet, since the window-based
    // item is for X11 trays. On X11 the watcher is looked for at the moment of this call, and the
    // choice holds for the item returned.
    if (WaylandSession::isActive() || StatusNotifierItem::isWatched(bus))
        return std::make_unique<StatusNotifierItem>(bus);
    return std::make_unique<X11TrayItem>();
}

} // namespace Backends
