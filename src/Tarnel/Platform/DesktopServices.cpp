#include "DesktopServices.h"

#include "XdgDesktopServices.h"

#include <QDBusConnection>

namespace {

DesktopServices* installed = nullptr;

} // namespace

DesktopServices& DesktopServices::shared()
{
    static XdgDesktopServices desktop(QDBusConnection::sessionBus());
    return installed ? *installed : desktop;
}

void DesktopServices::setShared(DesktopServices* services)
{
    installed = services;
}
