#pragma once

// The system's one renderer: a screenshot, its annotation layers and a look rendered into one new
// image. From the bottom up: the background, the particles behind the content, the shadow of the
// device, the device (its frame, with the shot and the pixel-effect layers inside it), the particles
// in front of it and, on top, the other layers. A look that crops or turns the shot is rendered from
// a copy with the layers baked in, cut and turned first, and that copy is then rendered without
// layers.
//
// The renderer reports no failure: when the shot has no size, or a bitmap the result depends on
// cannot be made, the input image itself comes back unchanged; a piece that fails inside the canvas
// (the device, its shadow, a picture, the blurred background) is only left out.
//
// Calls from any thread run at once and give the same images as the same calls made one after
// another. The shot is drawn as given (in any format or pixel density) and never converted, so that
// the caches keyed by its identity (blurred and pixelated copies) keep hitting while a look is
// edited.

#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"
#include "QuilloryCore/Look/BeautifyOptions.h"

#include <QImage>
#include <QSizeF>
#include <optional>
#include <vector>

namespace ImageCompositor {

// The shot as a look that crops or turns shows it, with its layers baked in.
struct TransformedShot
{
    QImage image;
    // Its logical size: the logical size of the shot cut and turned.
    QSizeF size;
};

// Renders image, whose logical size is size, with its layers under the look. With maxPixelSide the
// result has at most that many pixels on its longer side; it is never enlarged. Without
// frontEffects the front pass of the look's particles is left out. The result's device pixel ratio
// is 1.
QImage composite(const QImage& image, const QSizeF& size, const std::vector<AnyAnnotationLayer>& layers,
                 const BeautifyOptions& options, std::optional<double> maxPixelSide = std::nullopt,
                 bool frontEffects = true);

// The same for an image whose logical size is its pixel size divided by its device pixel ratio.
QImage composite(const QImage& image, const std::vector<AnyAnnotationLayer>& layers,
                 const BeautifyOptions& options, std::optional<double> maxPixelSide = std::nullopt,
                 bool frontEffects = true);

// The shot with its layers baked in, cut by the look's crop and turned by its quarter turns, as the
// crop sheet shows it; a look that neither crops nor turns gives the flattened shot at its size.
// Nothing when a copy cannot be made or the crop keeps less than one pixel.
std::optional<TransformedShot> transformedShot(const QImage& image, const QSizeF& size,
                                               const std::vector<AnyAnnotationLayer>& layers,
                                               const BeautifyOptions& options,
                                               std::optional<double> maxPixelSide = std::nullopt);

} // namespace ImageCompositor
