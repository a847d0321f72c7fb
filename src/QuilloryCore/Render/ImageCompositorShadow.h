#pragma once

// The soft shadow a device casts on the canvas: three layers of the device's own shape, each
// blurred, tinted black, moved down and laid over the one before, so that the shadow hugs the
// device closely and spreads wide and low further out.
//
// The shadow's frame is kept as a rectangle of the device image's pixels with the origin at the
// bottom left and y growing upwards, and turned onto the y-down canvas only when it is placed:
// the layers' offsets and margins are worked out in that space, so a frame read as y-down would
// put the shadow above the device. The layers are blurred, moved by fractional amounts and
// composited in floating point, and turned into 8-bit pixels once, so the faint tails survive.

#include <QImage>
#include <QRectF>
#include <QSize>
#include <optional>

class QPainter;

namespace ImageCompositor {

struct Shadow
{
    // Black with the shadow's coverage as alpha; Format_RGBA8888_Premultiplied.
    QImage image;
    // In the device image's pixels, origin bottom left, y up; whole pixels.
    QRectF frame;
};

// The shadow of a device image for a look's shadow strength amount, rendered at scale times the
// device's unit u (FrameRenderer::unit). Nothing when the device image has no pixels or the
// shadow's bitmap cannot be made.
std::optional<Shadow> shadowImage(const QImage& device, double amount, double unit, double scale);

// Where the shadow of a device image drawn over deviceBox on the canvas lands: its frame turned
// onto the y-down canvas and scaled from the device image's pixels to canvas units. It reaches
// beyond the box on every side, furthest below it.
QRectF shadowRectOnCanvas(const QRectF& frame, const QRectF& deviceBox, const QSize& devicePixels);

} // namespace ImageCompositor
