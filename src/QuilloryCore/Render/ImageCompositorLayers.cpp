/*
 * Sorts annotation layers into two groups and paints them through a QPainter. Painting goes
 * through drawLayer, which picks a routine by the type held in the layer's variant, and drawLayers
 * runs it over a list. The shot's pass and the overlay pass each save the painter, map shot space
 * onto a target rectangle, draw and restore, so stroke settings left by a pen or rectangle end
 * with that pass. Flattening uses the shot's own size as the target and then draws the second
 * group straight on the painter.
 */
#include "ImageCompositorLayers.h"

#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Render/Drawing.h"
#include "QuilloryCore/Render/RegionRenderer.h"

#include <QPainter>

namespace ImageCompositor {

namespace {

// Deliberately without a save: see the header.
void drawPen(const PenLayer& layer, QPainter& painter)
{
    // Returning before the painter is touched means a stroke with no points or one point does not
    // change the settings later layers inherit. A click must therefore arrive as at least two
    // points to show.
    if (layer.points.size() < 2)
        return;
    Drawing::setStrokeColor(painter, layer.color.toColor());
    Drawing::setLineWidth(painter, layer.lineWidth);
    Drawing::setLineCap(painter, Qt::RoundCap);
    Drawing::setLineJoin(painter, Qt::RoundJoin);
    // A click: the round caps of a line of no length make a disc, which Qt's stroker leaves out.
    if (Geometry::isSingleSpot(layer.points)) {
        // The fill takes its colour directly and has no use for the pen set above, but a click
        // still leaves that pen for the layers after it, as a longer stroke does.
        painter.fillPath(BlurBrush::strokePath(layer.points, layer.lineWidth), layer.color.toColor());
        return;
    }
    // Straight segments join the points, so four points give three segments.
    QPainterPath path(layer.points.front());
    for (qsizetype i = 1; i < layer.points.size(); ++i)
        path.lineTo(layer.points[i]);
    Drawing::stroke(painter, path);
}

// Deliberately without a save: see the header. `filled` is ignored.
void drawRectangle(const RectangleLayer& layer, QPainter& painter)
{
    Drawing::setStrokeColor(painter, layer.color.toColor());
    Drawing::setLineWidth(painter, layer.lineWidth);
    Drawing::stroke(painter, Geometry::path({layer.rect}));
}

// The blur is made from the shot's bitmap, not from what the painter has drawn so far. Where two
// blur strokes overlap, the second shows the shot blurred once, not the first stroke's result
// blurred again.
void drawBlur(const BlurLayer& layer, const QImage& image, const QSizeF& size, QPainter& painter)
{
    const QImage blurred = BlurBrush::blurredCopy(image);
    // Without a blurred copy this layer is left out and the remaining layers are still drawn.
    if (blurred.isNull())
        return;
    BlurBrush::draw(blurred, QRectF(QPointF(0, 0), size), BlurBrush::strokePath(layer.points, layer.width),
                    painter);
}

// Shot space onto rect: its extent covers rect.
void mapShotOnto(const QRectF& rect, const QSizeF& size, QPainter& painter)
{
    // QPainter applies the transform added last to a point first, so points are scaled and then
    // moved. For a shot of 800 × 600 on a rect of 400 × 300 at (100, 50), the point (300, 100)
    // lands on (250, 100). In the other order the offset would be halved too.
    painter.translate(Geometry::minX(rect), Geometry::minY(rect));
    // Each axis has its own factor, so a rect of other proportions stretches the shot. Both sides
    // of size are divisors and must not be zero.
    painter.scale(Geometry::width(rect) / size.width(), Geometry::height(rect) / size.height());
}

} // namespace

LayerGroups groupLayers(const std::vector<AnyAnnotationLayer>& layers)
{
    LayerGroups groups;
    // Layers are copied into the groups and the input stays as it was. Pen, blur, arrow, region
    // becomes blur, region and pen, arrow.
    for (const AnyAnnotationLayer& layer : layers)
        (layer.isPixelEffect() ? groups.pixelEffects : groups.others).push_back(layer);
    return groups;
}

void drawLayer(const AnyAnnotationLayer& layer, const QImage& image, const QSizeF& size, QPainter& painter)
{
    // The argument is a const reference, so its type is decayed before the comparisons, which
    // would otherwise match no branch. A kind added to the variant without a branch here stops the
    // build at the static_assert.
    const auto draw = [&](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, PenLayer>)
            drawPen(kind, painter);
        else if constexpr (std::is_same_v<Kind, ArrowLayer>)
            ArrowLayer::draw(kind.start, kind.end, kind.lineWidth, kind.color.toColor(), painter);
        else if constexpr (std::is_same_v<Kind, RectangleLayer>)
            drawRectangle(kind, painter);
        else if constexpr (std::is_same_v<Kind, TextLayer>)
            TextLayer::draw(kind, painter);
        else if constexpr (std::is_same_v<Kind, BlurLayer>)
            drawBlur(kind, image, size, painter);
        else if constexpr (std::is_same_v<Kind, HighlightLayer>)
            HighlightLayer::draw(kind.points, kind.width, kind.color, kind.opacity, painter);
        else if constexpr (std::is_same_v<Kind, RedactLayer>)
            RedactLayer::draw(kind, painter);
        else if constexpr (std::is_same_v<Kind, TextMarkLayer>)
            TextMarkLayer::draw(kind, painter);
        else if constexpr (std::is_same_v<Kind, RegionLayer>)
            RegionRenderer::draw(kind, image, size, painter);
        else if constexpr (std::is_same_v<Kind, DrawingLayer>)
            RegionRenderer::draw(kind, painter);
        else
            static_assert(!sizeof(Kind), "every layer kind is drawn");
    };
    std::visit(draw, layer.variant());
}

void drawLayers(const std::vector<AnyAnnotationLayer>& layers, const QImage& image, const QSizeF& size,
                QPainter& painter)
{
    for (const AnyAnnotationLayer& layer : layers)
        drawLayer(layer, image, size, painter);
}

void drawShot(const QImage& image, const QSizeF& size, const std::vector<AnyAnnotationLayer>& pixelEffects,
              const QRectF& rect, QPainter& painter)
{
    painter.save();
    mapShotOnto(rect, size, painter);
    drawImage(image, QRectF(QPointF(0, 0), size), painter);
    // The effects paint over the shot, so the bitmap has to be down first or it would cover them.
    drawLayers(pixelEffects, image, size, painter);
    painter.restore();
}

void drawFlattened(const QImage& image, const QSizeF& size, const LayerGroups& groups, QPainter& painter)
{
    drawShot(image, size, groups.pixelEffects, QRectF(QPointF(0, 0), size), painter);
    drawLayers(groups.others, image, size, painter);
}

void drawOtherLayers(const std::vector<AnyAnnotationLayer>& others, const QImage& image, const QSizeF& size,
                     const QRectF& shotRect, QPainter& painter)
{
    if (others.empty())
        return;
    // One save spans the whole pass rather than each layer, because stroke settings must carry
    // from one layer to the next.
    painter.save();
    mapShotOnto(shotRect, size, painter);
    drawLayers(others, image, size, painter);
    painter.restore();
}

} // namespace ImageCompositor
