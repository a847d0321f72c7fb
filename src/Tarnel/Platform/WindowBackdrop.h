#pragma once

// Lets the display paint a picture into a window by itself whenever the window is uncovered, first
// as the window is mapped: the window shows that picture from its first frame on, before its
// program has drawn anything, however long that takes. The program's own showing of the window
// afterwards finds it mapped already.

#include <QImage>

class WindowBackdrop
{
public:
    virtual ~WindowBackdrop() = default;

    // Makes `image`, darkened by black laid over it at `dimming` opacity as a painter would, the
    // background of the window and shows the window. The window is not mapped yet, is placed where
    // it is to show and is as large as the image in pixels. False when the display cannot take it:
    // nothing has changed then, and the window shows once its program has painted it.
    virtual bool show(quint32 window, const QImage& image, qreal dimming) = 0;
};
