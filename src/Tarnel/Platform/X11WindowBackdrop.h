#pragma once

// Darkens the picture straight into a shared segment of our own, which the server takes as a pixmap
// as it is (no copy, no fresh memory on its side), makes that pixmap the window's background and maps
// the window: the server paints the background as it maps it, before our own first paint has even
// begun. Needs MIT-SHM with shared pixmaps, 32-bit pixels in this machine's byte order, as the screen
// grabber does, and a window of the root's depth that bypasses the window manager.

#include "WindowBackdrop.h"
#include "X11SharedSegment.h"

#include <xcb/xcb.h>

class X11WindowBackdrop final : public WindowBackdrop
{
public:
    // Uses Qt's connection; on any other platform show() is always refused.
    X11WindowBackdrop();

    bool show(quint32 window, const QImage& image, qreal dimming) override;

private:
    xcb_connection_t* m_connection = nullptr;
    quint8 m_rootDepth = 0;
    bool m_usable = false;
    X11SharedSegment m_segment;
};
