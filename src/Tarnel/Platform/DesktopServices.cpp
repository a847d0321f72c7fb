#include "DesktopServices.h"

#include "XdgDesktopServices.h"

namespace {

DesktopServices* installed = nullptr;

} // namespace

DesktopServices& DesktopServices::shared()
{
    static XdgDesktopServices desktop;
    return installed ? *installed : desktop;
}

void DesktopServices::setShared(DesktopServices* services)
{
    installed = services;
}
