#pragma once

// How the compositor draws annotation layers. They fall into two groups: the pixel effects (blur
// strokes and effect regions) change what the shot itself shows, so they are drawn with the shot,
// inside the device and under the frame's screen clip; every other layer is drawn over the
// finished canvas, registered to the shot and unclipped. Every pixel-effect layer therefore lies
// under every other layer, whatever their order in the array; each group keeps array order.
//
// Layers are drawn in shot space: the units of the shot's logical size, origin top left, y down.
// The shot's bitmap is what blur and region layers read.
//
// The pen and the rectangle set their stroke colour, width, cap and join on the painter and leave
// them set for the layers drawn after them in the same pass, as saved documents were always drawn:
// a rectangle drawn after a pen stroke has round corners, one drawn before it mitered ones. Every
// other kind leaves the painter as it came.

#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <vector>

class QPainter;

namespace ImageCompositor {

struct LayerGroups
{
    // Blur and region layers, in array order.
    std::vector<AnyAnnotationLayer> pixelEffects;
    // The other eight kinds, in array order.
    std::vector<AnyAnnotationLayer> others;
};

LayerGroups groupLayers(const std::vector<AnyAnnotationLayer>& layers);

// One layer of any kind, in shot space, over a shot of logical size `size`.
void drawLayer(const AnyAnnotationLayer& layer, const QImage& image, const QSizeF& size, QPainter& painter);

// Each layer with drawLayer, in array order and without grouping.
void drawLayers(const std::vector<AnyAnnotationLayer>& layers, const QImage& image, const QSizeF& size,
                QPainter& painter);

// The shot and its pixel-effect layers stretched onto rect, in the painter's current space. It
// sets no clip of its own: the frame drawer's clip cuts both. The painter's state is left as it was.
void drawShot(const QImage& image, const QSizeF& size, const std::vector<AnyAnnotationLayer>& pixelEffects,
              const QRectF& rect, QPainter& painter);

// The shot with every layer baked in, stacked as in a full render, over (0, 0, size): what a look
// that crops or turns cuts and turns.
void drawFlattened(const QImage& image, const QSizeF& size, const LayerGroups& groups, QPainter& painter);

// The last pass over the finished canvas: the other layers mapped onto shotRect, the shot's
// rectangle on the canvas, unclipped, so a layer reaching beyond the shot is drawn over the frame,
// the padding and the background. The painter's state is left as it was.
void drawOtherLayers(const std::vector<AnyAnnotationLayer>& others, const QImage& image, const QSizeF& size,
                     const QRectF& shotRect, QPainter& painter);

} // namespace ImageCompositor
