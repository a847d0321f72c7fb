// The painting of AnnotationCanvas. Every gesture only changes fields and asks for a repaint; this
// turns the fields into pixels, bottom up, in one fixed order.
//
// A repaint must keep up with a stroke at 60 frames a second over a 5K shot, so what does not
// change while a stroke is drawn is kept as pictures at the device's pixel size: the scaled shot,
// the committed pixel effects (cut at the device's screen) and the other committed layers. A live
// highlighter or blur stroke adds only its newest segments to a picture of its own. The pictures
// are drawn with the same steps as a direct drawing would be, over transparency, so stacking them
// gives what drawing every layer in place gives.

#include "AnnotationCanvas.h"
#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Render/Drawing.h"
#include "QuilloryCore/Render/ImageCompositorLayers.h"
#include "QuilloryCore/Render/OverlayEffects.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <array>

namespace {

// On-screen feedback, view points.
constexpr double handleDiameter = 10;
constexpr double handleRing = 1.5;
constexpr double outlineWidth = 1;
constexpr double hoverWidth = 1.5;
constexpr double hoverGrowth = 2;
constexpr double hoverCornerRadius = 3;
constexpr double hoverFillAlpha = 0.18;
constexpr double dashOn = 4;
constexpr double dashOff = 3;
constexpr double liveHighlightOpacity = 0.4;

// Blur, text-mark, region and ink layers read the shot's pixels.
bool readsShotPixels(const AnyAnnotationLayer& layer)
{
    return layer.isPixelEffect() || layer.textMark() || layer.drawing();
}

// QPen counts dashes in pen widths.
QPen dashedPen(const QColor& color, double width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({dashOn / width, dashOff / width});
    return pen;
}

QRectF spanned(QPointF a, QPointF b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QSizeF(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}

} // namespace

int AnnotationCanvas::cacheRebuildsForTesting() const
{
    return m_shotCache.rebuilds() + m_pixelEffectsCache.rebuilds() + m_otherLayersCache.rebuilds() +
           m_blurredViewCache.rebuilds();
}

void AnnotationCanvas::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (!painter.isActive())
        return;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The device's own scale: a render into an image of another ratio gets pictures of its pixels.
    const double ratio = painter.deviceTransform().m11();
    const Device device{(QSizeF(size()) * ratio).toSize(), ratio};
    const Layers visible = visibleLayers();
    const std::optional<AnyAnnotationLayer> draft = draftLayer();
    paintShot(painter, device);
    paintPixelEffects(painter, visible, draft, device);
    paintFrontDecorations(painter);
    paintOtherLayers(painter, visible, draft, device);
    paintLiveStroke(painter, device);
    paintShapeDrag(painter);
    paintHandles(painter);
    paintHoveredWord(painter);
}

AnnotationCanvas::Layers AnnotationCanvas::visibleLayers() const
{
    if (m_erasing.isEmpty())
        return m_layers;
    Layers visible;
    for (const AnyAnnotationLayer& layer : m_layers) {
        if (!m_erasing.contains(layer.id()))
            visible.push_back(layer);
    }
    return visible;
}

QRectF AnnotationCanvas::screenRect() const
{
    return m_overlay ? m_overlay->screen : QRectF(rect());
}

QColor AnnotationCanvas::accentColor() const
{
    return palette().color(QPalette::Highlight);
}

void AnnotationCanvas::intoImageSpace(QPainter& painter) const
{
    const QRectF reference = referenceRect();
    const double s = scale();
    painter.translate(Geometry::minX(reference), Geometry::minY(reference));
    painter.scale(1 / s, 1 / s);
}

void AnnotationCanvas::drawLayers(QPainter& painter, const Layers& layers)
{
    const std::optional<QImage> image = drawingImage();
    const QSizeF size = m_baseImage ? m_baseImage->deviceIndependentSize() : QSizeF();
    painter.save();
    ImageCompositor::startFromDrawingDefaults(painter);
    for (const AnyAnnotationLayer& layer : layers) {
        if (image || !readsShotPixels(layer))
            ImageCompositor::drawLayer(layer, image.value_or(QImage()), size, painter);
    }
    painter.restore();
}

void AnnotationCanvas::paintShot(QPainter& painter, Device device)
{
    if (m_overlay || !m_baseImage) {
        m_shotCache.release();
        return;
    }
    const QRectF bounds(rect());
    const CanvasImageCache::Key key{{}, m_baseImage->cacheKey(), bounds, bounds, device.size, device.ratio};
    painter.drawImage(QPointF(0, 0), m_shotCache.image(key, [this, bounds](QPainter& picture) {
        ImageCompositor::drawImage(*m_baseImage, bounds, picture);
    }));
}

void AnnotationCanvas::paintPixelEffects(QPainter& painter, const Layers& visible,
                                         const std::optional<AnyAnnotationLayer>& draft, Device device)
{
    Layers committed;
    for (const AnyAnnotationLayer& layer : visible) {
        if (layer.isPixelEffect())
            committed.push_back(layer);
    }
    const std::optional<QImage> image = drawingImage();
    if (committed.empty() || !image) {
        m_pixelEffectsCache.release();
    } else {
        const CanvasImageCache::Key key{committed,    image->cacheKey(), referenceRect(),
                                        screenRect(), device.size,       device.ratio};
        painter.drawImage(QPointF(0, 0), m_pixelEffectsCache.image(key, [&](QPainter& picture) {
            picture.setClipRect(screenRect());
            intoImageSpace(picture);
            drawLayers(picture, committed);
        }));
    }
    if (draft && draft->isPixelEffect()) {
        painter.save();
        painter.setClipRect(screenRect());
        intoImageSpace(painter);
        drawLayers(painter, {*draft});
        painter.restore();
    }
}

void AnnotationCanvas::paintFrontDecorations(QPainter& painter) const
{
    if (!m_overlay || m_overlay->effect == OverlayEffect::None)
        return;
    painter.save();
    painter.scale(m_overlay->viewScale, m_overlay->viewScale);
    OverlayEffects::draw(m_overlay->effect, m_overlay->canvas, m_overlay->content,
                         OverlayEffects::Pass::Front, painter);
    painter.restore();
}

void AnnotationCanvas::paintOtherLayers(QPainter& painter, const Layers& visible,
                                        const std::optional<AnyAnnotationLayer>& draft, Device device)
{
    Layers others;
    bool replacedLive = false;
    for (const AnyAnnotationLayer& layer : visible) {
        if (layer.isPixelEffect())
            continue;
        const RedactLayer* box = layer.redact();
        const TextLayer* text = layer.text();
        if (box && m_liveRedact && box->id() == m_liveRedact->id()) {
            others.push_back(*m_liveRedact);
            replacedLive = true;
        } else if (text && m_editing && text->id() == m_editing->layer.id()) {
            continue;
        } else if (text && m_liveText && text->id() == m_liveText->id()) {
            others.push_back(*m_liveText);
            replacedLive = true;
        } else {
            others.push_back(layer);
        }
    }
    const bool drawsDraft = draft && !draft->isPixelEffect();
    // A box dragged live changes every frame: drawn directly, the picture kept for after the drag.
    if (replacedLive) {
        if (drawsDraft)
            others.push_back(*draft);
        painter.save();
        intoImageSpace(painter);
        drawLayers(painter, others);
        painter.restore();
        return;
    }
    if (others.empty()) {
        m_otherLayersCache.release();
    } else {
        const std::optional<QImage> image = drawingImage();
        const CanvasImageCache::Key key{
            others, image ? image->cacheKey() : 0, referenceRect(), {}, device.size, device.ratio};
        painter.drawImage(QPointF(0, 0), m_otherLayersCache.image(key, [&](QPainter& picture) {
            intoImageSpace(picture);
            drawLayers(picture, others);
        }));
    }
    if (drawsDraft) {
        painter.save();
        intoImageSpace(painter);
        drawLayers(painter, {*draft});
        painter.restore();
    }
}

void AnnotationCanvas::paintLiveStroke(QPainter& painter, Device device)
{
    if (m_currentTool != AnnotationTool::Blur)
        m_blurredViewCache.release();
    if (m_activePenPoints.empty()) {
        m_liveStroke.release();
        return;
    }
    if (m_currentTool == AnnotationTool::Highlight) {
        const QColor color = m_currentColor.withAlpha(1).toColor();
        const QImage& stroke = m_liveStroke.extend(
            m_activePenPoints, displayWidth(AnnotationTool::Highlight, m_lineWidth), device.size,
            device.ratio,
            [color](QPainter& picture, const QPainterPath& outline) { picture.fillPath(outline, color); });
        painter.save();
        painter.setOpacity(liveHighlightOpacity);
        painter.drawImage(QPointF(0, 0), stroke);
        painter.restore();
    } else if (m_currentTool == AnnotationTool::Blur) {
        if (!drawingImage())
            return;
        const QImage& blurred = blurredView(device);
        const QRectF screen = screenRect();
        painter.drawImage(QPointF(0, 0),
                          m_liveStroke.extend(
                              m_activePenPoints, displayWidth(AnnotationTool::Blur, m_lineWidth), device.size,
                              device.ratio, [&](QPainter& picture, const QPainterPath& outline) {
                                  picture.setClipRect(screen);
                                  picture.setClipPath(outline, Qt::IntersectClip);
                                  picture.drawImage(QPointF(0, 0), blurred);
                              }));
    } else if (!regionEffect(m_currentTool) && m_activePenPoints.size() >= 2) {
        painter.save();
        painter.setPen(
            QPen(m_currentColor.toColor(), m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(m_activePenPoints.data(), int(m_activePenPoints.size()));
        painter.restore();
    }
}

const QImage& AnnotationCanvas::blurredView(Device device)
{
    const QImage image = *drawingImage();
    const QRectF reference = referenceRect();
    const CanvasImageCache::Key key{{}, image.cacheKey(), reference, {}, device.size, device.ratio};
    return m_blurredViewCache.image(key, [&](QPainter& picture) {
        if (const QImage blurred = BlurBrush::blurredCopy(image); !blurred.isNull())
            ImageCompositor::drawImage(blurred, reference, picture);
    });
}

void AnnotationCanvas::paintShapeDrag(QPainter& painter) const
{
    if (!m_dragStart || !m_dragCurrent)
        return;
    const QPointF from = *m_dragStart;
    const QPointF to = *m_dragCurrent;
    const QColor color = m_currentColor.toColor();
    painter.save();
    ImageCompositor::startFromDrawingDefaults(painter);
    switch (m_currentTool) {
    case AnnotationTool::Arrow:
        ArrowLayer::draw(from, to, m_lineWidth, color, painter);
        break;
    case AnnotationTool::Rectangle:
        Drawing::setStrokeColor(painter, color);
        Drawing::setLineWidth(painter, m_lineWidth);
        Drawing::stroke(painter, Geometry::path({spanned(from, to)}));
        break;
    case AnnotationTool::Underline:
    case AnnotationTool::Strike:
        painter.setPen(QPen(color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(from, to);
        break;
    case AnnotationTool::Redact:
        painter.fillRect(spanned(from, to), Qt::black);
        break;
    default:
        break;
    }
    painter.restore();
}

void AnnotationCanvas::paintHandles(QPainter& painter) const
{
    if (!m_editing && m_selectedTextID) {
        if (const std::optional<TextLayer> text = m_liveText ? m_liveText : textLayer(*m_selectedTextID))
            drawHandles(painter, *text);
    }
    if (m_selectedRedactID) {
        if (const std::optional<RedactLayer> box =
                m_liveRedact ? m_liveRedact : redactLayer(*m_selectedRedactID))
            drawHandles(painter, *box);
    }
}

void AnnotationCanvas::drawHandle(QPainter& painter, QPointF viewPoint) const
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const double ring = handleDiameter / 2 + handleRing;
    painter.drawEllipse(viewPoint, ring, ring);
    painter.setBrush(accentColor());
    painter.drawEllipse(viewPoint, handleDiameter / 2, handleDiameter / 2);
    painter.restore();
}

void AnnotationCanvas::drawHandles(QPainter& painter, const TextLayer& text) const
{
    const TextLayer::Handles handles = text.handles(scale() * textHandlePadding);
    drawHandle(painter, toView(handles.left));
    drawHandle(painter, toView(handles.right));
}

void AnnotationCanvas::drawHandles(QPainter& painter, const RedactLayer& box) const
{
    std::array<QPointF, 4> corners;
    for (int i = 0; i < 4; ++i)
        corners[std::size_t(i)] = toView(box.corner(i));
    const QPointF rotationHandle = toView(box.rotationHandle(scale() * rotationHandleOffset));
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashedPen(accentColor(), outlineWidth));
    painter.drawPolygon(corners.data(), int(corners.size()));
    painter.setPen(QPen(accentColor(), outlineWidth));
    painter.drawLine((corners[0] + corners[1]) / 2, rotationHandle);
    painter.restore();
    for (QPointF corner : corners)
        drawHandle(painter, corner);
    drawHandle(painter, rotationHandle);
}

void AnnotationCanvas::paintHoveredWord(QPainter& painter) const
{
    if (!m_hoveredWord || m_dragStart)
        return;
    const QRectF word = Geometry::grown(
        QRectF(toView(m_hoveredWord->topLeft()), toView(m_hoveredWord->bottomRight())), hoverGrowth);
    QPainterPath box;
    box.addRoundedRect(word, hoverCornerRadius, hoverCornerRadius);
    painter.save();
    painter.fillPath(box, QColor::fromRgbF(0, 0, 0, hoverFillAlpha));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashedPen(accentColor(), hoverWidth));
    painter.drawPath(box);
    painter.restore();
}
