#include "WaylandSession.h"

#include <QByteArray>
#include <QList>

namespace WaylandSession {

bool isActive()
{
    const QByteArray type = qgetenv("XDG_SESSION_TYPE");
    if (!type.isEmpty())
        return type == "wayland";
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool desktopChoosesWindows()
{
    // A colon-separated list, most specific first ("ubuntu:GNOME").
    const QList<QByteArray> desktops = qgetenv("XDG_CURRENT_DESKTOP").toUpper().split(':');
    return desktops.contains("GNOME") || desktops.contains("KDE");
}

void preferXwayland()
{
    if (isActive() && !qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace WaylandSession
