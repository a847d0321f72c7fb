#include "DesktopServices.h"

#include "Tarnel/Platform/Backends.h"

DesktopServices& DesktopServices::standIn()
{
    return Backends::desktopServices();
}
