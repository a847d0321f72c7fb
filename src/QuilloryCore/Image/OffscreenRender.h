#pragma once

// The renderer's one way of making a bitmap and of drawing one bitmap into another.
//
// Renders may run on any thread and at the same time: each paints a QImage of its own, nothing in
// QPainter is shared between images, and the caches that renders share (blurred and pixellated
// copies, decoded ink, large buffers) each have a lock of their own, held only for a lookup or a
// store. So a background save's 5K render never holds up a preview or the GUI thread's drawing.
// Renders nest: the compositor makes the device image and the blurred background's source while
// its canvas is still open.
//
// A QImage is y-down like the drawing steps, so unlike a y-up bitmap nothing is flipped, neither
// when a render starts nor when drawImage draws a bitmap.

#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <functional>
#include <optional>

class QPainter;

namespace ImageCompositor {

// Draws in logical units, origin top left, y down; the logical rectangle (0, 0, w, h) covers the
// whole bitmap.
using DrawingStep = std::function<void(QPainter&)>;

// The state a fresh bitmap starts drawing from, which the drawing code relies on when it sets only
// the colour or the width it needs: antialiasing and smooth pixmap transforms on, black fill and
// stroke, width 1, flat caps, miter joins with a limit of 10.
void startFromDrawingDefaults(QPainter& painter);

// A transparent Format_RGBA8888_Premultiplied bitmap of round(size × scale) pixels (halves away from
// zero, each side at least 1) with drawStep run on it. The painter starts from the drawing defaults
// above.
//
// Nothing, and drawStep is not run, when the bitmap cannot be made: a logical side that is not
// finite and above 0, a pixel side that is not finite, more than Platform::maxBitmapPixels pixels,
// or a failed allocation.
std::optional<QImage> renderOffscreen(const QSizeF& size, double scale, const DrawingStep& drawStep);

// The same bitmap, painted in QPainter's own Format_ARGB32_Premultiplied and turned into
// Format_RGBA8888_Premultiplied once at the end, in parallel: for a bitmap that most drawing steps
// cover, which QPainter would otherwise convert to its own form and back for every step.
std::optional<QImage> renderOffscreenInPaintersFormat(const QSizeF& size, double scale,
                                                      const DrawingStep& drawStep);

// Runs drawStep on painter's bitmap band by band, for drawing that fills many pixels: once per band
// of rows, on the threads of the global pool at once, each time with a painter of its own that
// starts in painter's state (transform, clip, hints, pen, brush) and whose device is its band. The
// first band is drawn alone, so that whatever the step computes once and keeps (a cached copy of
// the shot) is ready before the others start. The step must be safe to run on several threads at
// once. On a device other than an image the step simply runs on painter.
void drawInBands(QPainter& painter, const DrawingStep& drawStep);

// The same, drawing only the bitmap's pixels within `pixels`, a region of its pixels whatever the
// painter's transform; on a device other than an image, everywhere.
void drawInBands(QPainter& painter, const QRegion& pixels, const DrawingStep& drawStep);

// Draws the whole image upright into rect (read with the rectangle rules of Geometry.h), stretched
// to it, with smooth interpolation; the painter's state is left as it was.
void drawImage(const QImage& image, const QRectF& rect, QPainter& painter);

} // namespace ImageCompositor
