/*
 * Reports capture as permitted without contacting the display; a request does nothing.
 */
#include "X11ScreenCaptureAccess.h"

bool X11ScreenCaptureAccess::preflight() const
{
    return true;
}

void X11ScreenCaptureAccess::request() {}
