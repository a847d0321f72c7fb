#pragma once

// From points of a screen's own space to the pixels captures are made of. Captures work in one
// screen's space at a time: points with the origin at that screen's top-left corner, y down. Qt
// keeps each screen's origin in root-window pixels and scales only its size, so a screen-local
// point p lies at root pixel origin + p × scale; "logical position × scale" would be wrong for
// every screen but the first.

#include <QPointF>
#include <QRect>
#include <QRectF>

class QScreen;

namespace CaptureGeometry {

struct ScreenPixels
{
    // The screen's pixels in root-window pixels.
    QRect rect;
    // Pixels per point.
    qreal scale = 1;
};

ScreenPixels screenPixels(const QScreen& screen);

// x and y floored, width and height truncated after scaling (100.6 × 50.4 points at scale 2 give
// 201 × 100 pixels), then cut to the rectangle from (0, 0) of the given size. Empty when nothing is
// left, also for the null rectangle and for sizes that are not numbers.
QRect pixelRect(const QRectF& points, qreal scale, const QSize& bounds);

// The rectangle of whole pixels (`pixel` points wide) under two points of a drag, both included, cut at
// `bounds`: a drag from a screen's first pixel to its last takes the whole screen.
QRectF pixelsUnder(const QPointF& a, const QPointF& b, qreal pixel, const QSizeF& bounds);

// A frame in root pixels, in points of the screen's own space.
QRectF localFrame(const QRect& rootFrame, const ScreenPixels& screen);
// The other way: a frame in Qt's global points on that screen, in root pixels, rounded outwards.
QRect rootFrame(const QRect& globalFrame, const ScreenPixels& screen);

// Where a screen lies in a picture of the whole desktop: the screen's and the desktop's geometry
// (Qt's global points) scaled by the picture's size over the desktop's, edges rounded. The desktop
// may draw it at another scale than the screen's own.
QRect desktopPart(const QRect& screen, const QRect& desktop, const QSize& picture);

} // namespace CaptureGeometry
