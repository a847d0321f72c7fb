#pragma once

// Where a look places everything on the canvas: the size of the shot after its crop and quarter
// turns, the framed device around it, the canvas once padding and proportions are applied, and the
// device's place on it. The compositor draws with these numbers and the editor lays its live canvas
// over the shot with them, so both must come from here.
//
// Lengths are in the units of the shot's logical size; the canvas is rendered at a scale of at most
// 1, so the geometry does not depend on the output's pixels. Padding, proportions and position are
// measured on the device box (the shot with its frame), not on the bare shot.

#include "QuilloryCore/Look/BeautifyOptions.h"
#include "QuilloryCore/Render/FrameRendererLayout.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace ImageCompositor {

struct Geometry
{
    QSizeF canvas;
    // The device in its own space.
    FrameRenderer::Layout layout;
    // The device box's top-left corner on the canvas; not rounded.
    QPointF contentOrigin;
    // The rounding around the display area: the window's corners for window and browser frames.
    double screenCornerRadius = 0;

    // Where the whole shot lands on the canvas.
    QRectF shotRect() const;
    // The device's display area on the canvas.
    QRectF screen() const;

    // Exact and memberwise.
    friend bool operator==(const Geometry& a, const Geometry& b);
};

// The geometry of a look for a shot of the given logical size, before its crop and turns.
Geometry geometry(const QSizeF& imageSize, const BeautifyOptions& options);

// The shot's size as shown: cut by the effective crop, then swapped by an odd number of turns.
QSizeF transformedShotSize(const QSizeF& imageSize, const BeautifyOptions& options);

// The content padded by the same margin on every side, then widened or heightened (never both) to
// the look's proportions, each side rounded half away from zero.
QSizeF canvasSize(const QSizeF& content, const BeautifyOptions& options);

// Centred, or moved towards the look's edge until the margin there is the padding margin, never
// beyond the centre.
QPointF contentOrigin(const QSizeF& content, const QSizeF& canvas, const BeautifyOptions& options);

} // namespace ImageCompositor
