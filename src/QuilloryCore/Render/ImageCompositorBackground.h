#pragma once

// What the compositor paints under the content of a look: a flat colour, a gradient preset, a mesh
// preset, a picture, nothing, or a blurred copy of the screenshot itself. The gradient and mesh
// painters are public so that the inspector's swatches look like the rendered canvas.
//
// Colours are sRGB at alpha 1. Nothing here reports a failure: a picture without pixels or a blur
// source without an image leaves the background transparent, and the render goes on.

#include "QuilloryCore/Look/BeautifyBackground.h"
#include "QuilloryCore/Look/GradientPreset.h"
#include "QuilloryCore/Look/MeshPreset.h"

#include <QImage>
#include <QRectF>
#include <QRegion>
#include <functional>
#include <optional>

class QPainter;

namespace ImageCompositor {

// The picture a blurred background is made from: the shot flattened with its layers, at most 480
// pixels on its longer side, so that the blur costs the same for every canvas; nothing when it
// cannot be made.
using BlurSource = std::function<std::optional<QImage>()>;

// Paints background over rect (the compositor passes the whole canvas). blurSource is called only
// for the blurred background, once.
void drawBackground(const BeautifyBackground& background, const QRectF& rect, QPainter& painter,
                    const BlurSource& blurSource);

// The same in two steps, for painting one background band by band on several threads at once:
// first the bitmap it paints, made once (the picture converted for drawing, or the blurred copy of
// the blur source; nothing for the other kinds or when it cannot be made), then the painting with
// that bitmap.
std::optional<QImage> backgroundBitmap(const BeautifyBackground& background, const BlurSource& blurSource);
void drawBackground(const BeautifyBackground& background, const std::optional<QImage>& bitmap,
                    const QRectF& rect, QPainter& painter);

// The preset's linear gradient over rect in the CSS direction of its angle: the gradient line runs
// through rect's centre so that rect's corners lie on the lines through its ends, and the end
// colours extend beyond them. Nothing without stops.
void drawGradient(const GradientPreset& preset, const QRectF& rect, QPainter& painter);

// The preset's base colour over rect with its blobs fading out over it, in order, clipped to rect.
void drawMesh(const MeshPreset& preset, const QRectF& rect, QPainter& painter);

// The same painted straight onto the pixels of a Format_RGBA8888_Premultiplied image, with the
// colour tables and the 8-bit blending QPainter uses (within a level of drawMesh), several times
// faster: rect is in the image's pixels and only `pixels` are painted.
void paintMesh(const MeshPreset& preset, const QRectF& rect, QImage& image, const QRegion& pixels);

} // namespace ImageCompositor
