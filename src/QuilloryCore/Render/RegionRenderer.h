#pragma once

// The two layer kinds whose drawing needs more than stroking and filling shapes: region layers
// (blur, pixelate, blend or redact over areas of the shot) and stored ink drawings.
//
// Both draw in the shot's image space: origin top left, y down, the shot covering (0, 0,
// size.width, size.height) in layer units. The painter may scale that space to device pixels, and
// the shot's bitmap may have more pixels than size has units; pixel work scales between the two.
//
// The pixelated copy comes from a cache keyed by the source image's identity that keeps one copy
// per picture, like the blur brush's blurred copy, so every pixelate region and every redraw of one
// image reuse a single copy. Its lock is held only for the lookup and the store, never while
// pixellating.
//
// Nothing here reports a failure: a copy, a colour or an ink image that cannot be made is simply
// not drawn. The painter's state is left as it came.

#include "QuilloryCore/Annotation/DrawingLayer.h"
#include "QuilloryCore/Annotation/RegionLayer.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <optional>

class QPainter;

namespace RegionRenderer {

// Blur and pixelate show their whole copy of the shot through each of the layer's areas; blend
// covers each rectangle (grown by 2) and then the stroke with the median colour around it; redact
// fills every area black.
void draw(const RegionLayer& layer, const QImage& image, const QSizeF& size, QPainter& painter);

// The decoded ink rendered at about the device resolution of the layer's bounds and stretched onto
// them; nothing for data that does not decode, an empty drawing or empty bounds.
void draw(const DrawingLayer& layer, QPainter& painter);

// Square blocks of pixelScale() pixels, anchored on the image's bottom-left corner (so block rows
// line up with its bottom edge), each the mean colour of its pixels with the edges repeated
// outwards; same pixel size. A null image when it cannot be made.
QImage pixelatedCopy(const QImage& image);

// The pixelated copy when the cache holds it already; never pixellates.
std::optional<QImage> preparedPixelatedCopy(const QImage& image);

// Drops every pixelated copy the cache keeps.
void releaseCache();

// The block size: max(8, longer pixel side / 80).
double pixelScale(QSize pixelSize);

// Opaque: the median of each premultiplied channel, separately, over the image's pixels under
// `outer` but outside `excluding` (both in layer units, size being the shot's size in them), with
// the premultiplication then undone; the median of every pixel under `outer` when the ring has
// none. For an even count the upper middle value. Nothing when size is empty or `outer` covers
// less than a pixel of the image.
std::optional<QColor> medianColor(const QImage& image, const QSizeF& size, const QRectF& outer,
                                  const QRectF& excluding);

// The scale an ink drawing is rendered at: as many pixels across as the layer's bounds cover on
// a device of that horizontal scale (at least 1), at most 4096 pixels on the drawing's longer side,
// and at least 0.1.
double inkScale(const QRectF& drawingBounds, const QRectF& layerBounds, double deviceScale);

// How many pixelated copies pixelatedCopy has computed in this process; for tests of the cache.
int pixelationsForTesting();

} // namespace RegionRenderer
