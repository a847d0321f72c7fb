/*
 * Answers questions about the desktop session from environment variables alone, read afresh at
 * each call, so no application object is needed. Desktop names are put in upper case first and
 * then compared as whole entries.
 */
#include "WaylandSession.h"

#include <QByteArray>
#include <QList>

namespace {

// A colon-separated list, most specific first ("ubuntu:GNOME").
QList<QByteArray> currentDesktops()
{
    return qgetenv("XDG_CURRENT_DESKTOP").toUpper().split(':');
}

} // namespace

namespace WaylandSession {

bool isActive()
{
    const QByteArray type = qgetenv("XDG_SESSION_TYPE");
    // A stated type decides: with "x11" here, WAYLAND_DISPLAY is not looked at.
    if (!type.isEmpty())
        return type == "wayland";
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool desktopChoosesWindows()
{
    const QList<QByteArray> desktops = currentDesktops();
    return desktops.contains("GNOME") || desktops.contains("KDE");
}

bool desktopIsSway()
{
    return currentDesktops().contains("SWAY");
}

bool desktopAsksFirst()
{
    return isActive() && currentDesktops().contains("GNOME");
}

void preferXwayland()
{
    if (isActive() && !qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace WaylandSession
