#pragma once

// The renderer's one way of making a bitmap and of drawing one bitmap into another.
//
// Every render of the process runs under shadowLock, one process-wide lock, so the renderer can be
// called from any thread while its renders run one at a time. The lock is recursive because renders
// nest: the compositor makes the device image and the blurred background's source while its canvas
// is still open on the same thread.
//
// A QImage is y-down like the drawing steps, so unlike a y-up bitmap nothing is flipped, neither
// when a render starts nor when drawImage draws a bitmap.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <mutex>
#include <optional>

class QPainter;

namespace ImageCompositor {

// Made on first use and kept for the life of the process.
std::recursive_mutex& shadowLock();

// Draws in logical units, origin top left, y down; the logical rectangle (0, 0, w, h) covers the
// whole bitmap.
using DrawingStep = std::function<void(QPainter&)>;

// A transparent Format_RGBA8888_Premultiplied bitmap of round(size × scale) pixels (halves away from
// zero, each side at least 1) with drawStep run on it under shadowLock. The painter starts from the
// state the look's drawing code assumes: antialiasing and smooth pixmap transforms on, black fill
// and stroke, width 1, flat caps, miter joins with a limit of 10.
//
// Nothing, and drawStep is not run, when the bitmap cannot be made: a logical side that is not
// finite and above 0, a pixel side that is not finite, more than Platform::maxBitmapPixels pixels,
// or a failed allocation.
std::optional<QImage> renderOffscreen(const QSizeF& size, double scale, const DrawingStep& drawStep);

// Runs drawStep on painter's bitmap band by band, for drawing that fills many pixels: once per band
// of rows, on the threads of the global pool at once, each time with a painter of its own that
// starts in painter's state (transform, clip, hints, pen, brush) and whose device is its band. The
// first band is drawn alone, so that whatever the step computes once and keeps (a cached copy of
// the shot) is ready before the others start. The step must be safe to run on several threads at
// once and must not take shadowLock, which the calling thread may hold. On a device other than an
// image the step simply runs on painter.
void drawInBands(QPainter& painter, const DrawingStep& drawStep);

// Draws the whole image upright into rect (read with the rectangle rules of Geometry.h), stretched
// to it, with smooth interpolation; the painter's state is left as it was.
void drawImage(const QImage& image, const QRectF& rect, QPainter& painter);

} // namespace ImageCompositor
