// The painting of AnnotationCanvas. Every gesture only changes fields and asks for a repaint; this
// turns the fields into pixels, bottom up, in one fixed order.
//
// A repaint must keep up with a stroke at 60 frames a second over a 5K shot, so what does not
// change while a stroke is drawn is kept as pictures at the device's pixel size: the scaled shot,
// the committed pixel effects (cut at the device's screen) and the other committed layers. A live
// highlighter or blur stroke adds only its newest segments to a picture of its own. The pictures
// are drawn with the same steps as a direct drawing would be, over transparency, so stacking them
// gives what drawing every layer in place gives. A committed mark is drawn over the held picture
// alone; a box dragged live is drawn between the pictures of the layers beneath and above it.
//
// Nothing slower than a frame runs here: the scaled shot and the blurred view of a large shot are
// made in the background (the older picture stretched meanwhile), and so are the blurred and
// pixelated copies of the shot, with a plain grey in their place until they are ready. While the
// size keeps changing, the held pictures are stretched; they are made anew once it rests, over a
// large shot in the background too.
//
// Only what changed is repainted: the newest segment of a stroke, where a dragged shape or box was
// and is, the areas of layers that came, went or changed. An opaque shot over the whole canvas marks it
// opaque, so that the host beneath is not painted first.

#include "AnnotationCanvas.h"
#include "QuilloryCore/Annotation/AnnotationGeometry.h"
#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Render/Drawing.h"
#include "QuilloryCore/Render/ImageCompositorLayers.h"
#include "QuilloryCore/Render/OverlayEffects.h"
#include "QuilloryCore/Render/RegionRenderer.h"
#include "Tarnel/Editor/WorkerResult.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <array>
#include <utility>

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

// Blur strokes and blur or pixelate regions show a copy of the whole shot.
bool showsEffectCopy(const AnyAnnotationLayer& layer)
{
    const RegionLayer* region = layer.region();
    return layer.blur() || (region && region->effect != RegionEffect::Blend && region->effect != RegionEffect::Redact);
}

// Where such a layer lies, while its copy of the shot is still being made.
void drawPlainPreview(const AnyAnnotationLayer& layer, QPainter& painter)
{
    const QColor plain(128, 128, 128, 160);
    if (const BlurLayer* blur = layer.blur())
        painter.fillPath(BlurBrush::strokePath(blur->points, blur->width), plain);
    else if (const RegionLayer* region = layer.region())
        for (const QPainterPath& area : region->areas())
            painter.fillPath(area, plain);
}

// Over the bounds without smoothing: it stands in for a frame or two, and must be quick.
void stretch(QPainter& painter, const QImage& picture, const QRectF& bounds)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(bounds, picture);
    painter.restore();
}

// A picture made from a shot this small takes less than a frame: it is made at once.
bool quickToScale(const QImage& shot)
{
    constexpr qint64 quickPixels = 4'000'000;
    return qint64(shot.width()) * shot.height() <= quickPixels;
}

// QPen counts dashes in pen widths.
QPen dashedPen(const QColor& color, double width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({dashOn / width, dashOff / width});
    return pen;
}

// Image space, given the reference rectangle and the scale.
void intoSpaceOf(QPainter& painter, const QRectF& reference, double scale)
{
    painter.translate(Geometry::minX(reference), Geometry::minY(reference));
    painter.scale(1 / scale, 1 / scale);
}

QRectF spanned(QPointF a, QPointF b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QSizeF(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}

// How far beyond the box of its geometry a layer may paint, image units: its line, arrowhead,
// glyphs or ink. Generous: painting a little more costs little, leaving a trace behind is wrong.
double reachBeyondBounds(const AnyAnnotationLayer& layer)
{
    if (const PenLayer* pen = layer.pen())
        return pen->lineWidth;
    if (const ArrowLayer* arrow = layer.arrow())
        return std::max(12.0, 4 * arrow->lineWidth) + arrow->lineWidth;
    if (const RectangleLayer* rectangle = layer.rectangle())
        return rectangle->lineWidth;
    if (const TextLayer* text = layer.text())
        return text->fontSize;
    if (const BlurLayer* blur = layer.blur())
        return blur->width;
    if (const HighlightLayer* highlight = layer.highlight())
        return highlight->width;
    if (const RegionLayer* region = layer.region())
        return region->width + 4;
    if (const DrawingLayer* drawing = layer.drawing())
        return std::max(drawing->bounds.width(), drawing->bounds.height()) / 4;
    return 4;
}

// Around a handle's centre, and around whatever is painted for antialiasing, view points.
constexpr double handleDiscReach = handleDiameter / 2 + handleRing + 1;
constexpr double antialiasingReach = 2;

} // namespace

int AnnotationCanvas::cacheRebuildsForTesting() const
{
    return m_shotCache.rebuilds() + m_pixelEffectsCache.rebuilds() + m_otherLayersCache.rebuilds() +
           m_aboveLiveCache.rebuilds() + m_blurredViewCache.rebuilds();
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
    // An opaque shot over the whole canvas hides the host beneath: the next paints leave it out.
    const bool covered = paintShot(painter, device);
    if (testAttribute(Qt::WA_OpaquePaintEvent) != covered) {
        setAttribute(Qt::WA_OpaquePaintEvent, covered);
        // What lay beneath was not painted this time: paint it again with the host.
        if (!covered)
            update();
    }
    paintPixelEffects(painter, visible, draft, device);
    paintFrontDecorations(painter);
    paintOtherLayers(painter, visible, draft, device);
    paintLiveStroke(painter, device);
    paintShapeDrag(painter);
    paintHandles(painter);
    paintHoveredWord(painter);
    if (!std::exchange(m_painted, true))
        QTimer::singleShot(0, this, [this] { prepareEffectCopies(); });
    prepareLiveStroke(device);
}

void AnnotationCanvas::updateArea(const QRectF& area)
{
    if (area.isEmpty())
        return;
    update(Geometry::grown(area, antialiasingReach).toAlignedRect());
}

void AnnotationCanvas::updateLayers(const QSet<QUuid>& ids)
{
    for (const AnyAnnotationLayer& layer : m_layers) {
        if (ids.contains(layer.id()))
            updateArea(paintedArea(layer));
    }
}

QRectF AnnotationCanvas::paintedArea(const AnyAnnotationLayer& layer) const
{
    const QRectF bounds = AnnotationGeometry::bounds(layer);
    if (Geometry::isNull(bounds))
        return {};
    const double s = scale();
    const QRectF grown = Geometry::grown(bounds, reachBeyondBounds(layer));
    QRectF area(toView(grown.topLeft()), grown.size() / s);
    std::vector<QPointF> handles;
    if (const TextLayer* text = layer.text()) {
        const TextLayer::Handles ends = text->handles(s * textHandlePadding);
        handles = {ends.left, ends.right};
    } else if (const RedactLayer* box = layer.redact()) {
        handles = {box->corner(0), box->corner(1), box->corner(2), box->corner(3),
                   box->rotationHandle(s * rotationHandleOffset)};
    }
    for (QPointF handle : handles) {
        const QPointF centre = toView(handle);
        area =
            area.united(QRectF(centre, centre)
                            .adjusted(-handleDiscReach, -handleDiscReach, handleDiscReach, handleDiscReach));
    }
    return Geometry::grown(area, antialiasingReach);
}

QRectF AnnotationCanvas::paintedArea(const Layers& layers) const
{
    QRectF area;
    for (const AnyAnnotationLayer& layer : layers)
        area = area.united(paintedArea(layer));
    return area;
}

QRectF AnnotationCanvas::gestureArea() const
{
    QRectF area = m_activePenPoints.empty() ? QRectF() : m_strokeArea;
    if (m_dragStart && m_dragCurrent) {
        const double reach = std::max(12.0, 4 * m_lineWidth) + m_lineWidth + antialiasingReach;
        area = area.united(Geometry::grown(spanned(*m_dragStart, *m_dragCurrent), reach));
    }
    if (m_snapStart) {
        if (const std::optional<AnyAnnotationLayer> draft = draftLayer())
            area = area.united(paintedArea(*draft));
    }
    if (m_liveText)
        area = area.united(paintedArea(AnyAnnotationLayer(*m_liveText)));
    if (m_liveRedact)
        area = area.united(paintedArea(AnyAnnotationLayer(*m_liveRedact)));
    return area;
}

void AnnotationCanvas::updateGesture()
{
    const QRectF area = gestureArea();
    updateArea(m_paintedGesture.united(area));
    m_paintedGesture = area;
}

QRectF AnnotationCanvas::segmentArea(QPointF from, QPointF to) const
{
    double width = m_lineWidth;
    if (m_currentTool == AnnotationTool::Highlight || m_currentTool == AnnotationTool::Blur)
        width = displayWidth(m_currentTool, m_lineWidth);
    else if (regionEffect(m_currentTool))
        width = displayWidth(AnnotationTool::Blur, m_lineWidth) + 4 / scale();
    return Geometry::grown(spanned(from, to), width / 2 + antialiasingReach);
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
    intoSpaceOf(painter, referenceRect(), scale());
}

AnnotationCanvas::LayerDrawing AnnotationCanvas::layerDrawing(const Layers& layers)
{
    LayerDrawing drawing;
    drawing.image = drawingImage();
    drawing.size = m_baseImage ? m_baseImage->deviceIndependentSize() : QSizeF();
    drawing.copies = std::none_of(layers.begin(), layers.end(), showsEffectCopy) || effectCopiesReady();
    drawing.reference = referenceRect();
    drawing.scale = scale();
    return drawing;
}

void AnnotationCanvas::drawLayers(QPainter& painter, const Layers& layers)
{
    drawLayers(painter, layers, layerDrawing(layers));
}

void AnnotationCanvas::drawLayers(QPainter& painter, const Layers& layers, const LayerDrawing& drawing)
{
    painter.save();
    ImageCompositor::startFromDrawingDefaults(painter);
    for (const AnyAnnotationLayer& layer : layers) {
        if (drawing.image && !drawing.copies && showsEffectCopy(layer))
            drawPlainPreview(layer, painter);
        else if (drawing.image || !readsShotPixels(layer))
            ImageCompositor::drawLayer(layer, drawing.image.value_or(QImage()), drawing.size, painter);
    }
    painter.restore();
}

bool AnnotationCanvas::effectCopiesReady()
{
    const std::optional<QImage> image = drawingImage();
    if (!image)
        return false;
    if (BlurBrush::preparedBlurredCopy(*image) && RegionRenderer::preparedPixelatedCopy(*image))
        return true;
    if (!quickToScale(*image)) {
        prepareEffectCopies();
        return false;
    }
    BlurBrush::blurredCopy(*image);
    RegionRenderer::pixelatedCopy(*image);
    return true;
}

// Once per picture, in the background: a 5K blur alone takes several frames.
void AnnotationCanvas::prepareEffectCopies()
{
    const std::optional<QImage> image = drawingImage();
    if (!image || quickToScale(*image) || m_copiesRequestedFor == image->cacheKey())
        return;
    m_copiesRequestedFor = image->cacheKey();
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        // What was drawn with the plain preview is drawn again with the copies.
        m_pixelEffectsCache.invalidate();
        m_liveStroke.reset();
        update();
    });
    watcher->setFuture(QtConcurrent::run([image = *image] {
        BlurBrush::blurredCopy(image);
        RegionRenderer::pixelatedCopy(image);
    }));
}

void AnnotationCanvas::paintCached(QPainter& painter, CanvasImageCache& cache, const CanvasImageCache::Key& key,
                                   const CanvasImageCache::Draw& draw)
{
    // A picture of no layers is kept only for its memory, for the first mark to come. Fresh memory
    // takes long to touch: when there is none yet, the picture is made in the background, and over a
    // large shot the layers are drawn directly meanwhile. (Over a small shot they are drawn anew
    // within a frame.)
    const bool shows = !key.layers.empty();
    const bool slow = m_baseImage && !quickToScale(*m_baseImage);
    if (!cache.holdsPicture() && (!shows || slow)) {
        if (!m_resizing)
            makeInBackground(cache, key, draw);
        if (shows)
            withinClip(painter, key, [&] { draw(painter, key.layers); });
        return;
    }
    if (!cache.holds(key) && !cache.updatesInPlace(key)) {
        const std::optional<CanvasImageCache::StandIn> held = cache.standIn(key);
        if (held && (slow || m_resizing)) {
            if (!m_resizing)
                makeInBackground(cache, key, draw);
            if (shows)
                withinClip(painter, key, [&] { stretch(painter, *held->picture, held->target); });
            return;
        }
    }
    const QImage& picture = cache.image(key, draw);
    if (shows)
        painter.drawImage(QPointF(0, 0), picture);
}

void AnnotationCanvas::withinClip(QPainter& painter, const CanvasImageCache::Key& key,
                                  const std::function<void()>& paint)
{
    painter.save();
    if (!key.clip.isEmpty())
        painter.setClipRect(key.clip, Qt::IntersectClip);
    paint();
    painter.restore();
}

void AnnotationCanvas::makeInBackground(CanvasImageCache& cache, const CanvasImageCache::Key& key,
                                        const CanvasImageCache::Draw& draw)
{
    if (cache.requested() && *cache.requested() == key)
        return;
    cache.request(key);
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, &cache, key] {
        watcher->deleteLater();
        const std::optional<QImage> picture = workerResult(*watcher, "Drawing the layers");
        if (!cache.requested() || !(*cache.requested() == key))
            return;
        if (picture && !picture->isNull()) {
            cache.adopt(key, *picture);
            update();
        }
    });
    watcher->setFuture(QtConcurrent::run([key, draw] { return CanvasImageCache::make(key, draw); }));
}

const QImage* AnnotationCanvas::scaledPicture(CanvasImageCache& cache, std::optional<CanvasImageCache::Key>& pending,
                                              const CanvasImageCache::Key& key, const QImage& source)
{
    const QRectF reference = key.reference;
    const auto draw = [source, reference](QPainter& picture, const Layers&) {
        ImageCompositor::drawImage(source, reference, picture);
    };
    if (!cache.holds(key) && m_resizing && cache.standIn(key))
        return nullptr;
    if (cache.holds(key) || quickToScale(source)) {
        const QImage& picture = cache.image(key, draw);
        return picture.isNull() ? nullptr : &picture;
    }
    if (m_resizing || (pending && *pending == key))
        return nullptr;
    pending = key;
    using Scaled = std::pair<QImage, bool>;
    auto* watcher = new QFutureWatcher<Scaled>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, &cache, &pending, key] {
        watcher->deleteLater();
        const std::optional<Scaled> scaled = workerResult(*watcher, "Scaling the shot");
        if (!pending || !(*pending == key))
            return;
        pending.reset();
        if (scaled && !scaled->first.isNull()) {
            cache.adopt(key, scaled->first, scaled->second);
            update();
        }
    });
    // Whether the picture hides what lies beneath is worked out there too: it takes a few frames.
    watcher->setFuture(QtConcurrent::run([key, draw] {
        QImage picture = CanvasImageCache::make(key, draw);
        const bool opaque = CanvasImageCache::everyPixelOpaque(picture);
        return Scaled(std::move(picture), opaque);
    }));
    return nullptr;
}

bool AnnotationCanvas::paintShot(QPainter& painter, Device device)
{
    if (m_overlay || !m_baseImage) {
        m_shotCache.release();
        m_requestedShot.reset();
        return false;
    }
    const QRectF bounds(rect());
    const CanvasImageCache::Key key{{}, m_baseImage->cacheKey(), bounds, bounds, device.size, device.ratio};
    // Scaling a 5K shot takes longer than a frame: meanwhile the older picture is stretched.
    const QImage* picture = scaledPicture(m_shotCache, m_requestedShot, key, *m_baseImage);
    const std::optional<CanvasImageCache::StandIn> held = picture ? std::nullopt : m_shotCache.standIn(key);
    if (!picture && !held)
        return false;
    const bool opaque = m_shotCache.opaque() && (picture || held->target.contains(bounds));
    if (picture) {
        painter.save();
        // Over an opaque picture nothing beneath shows: copying its pixels gives the same as
        // blending. (Stretched, blending is the quicker of the two.)
        if (opaque)
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), *picture);
        painter.restore();
    } else {
        stretch(painter, *held->picture, held->target);
    }
    return opaque;
}

void AnnotationCanvas::setShotStandIn(const QImage& picture)
{
    if (!m_baseImage || picture.isNull())
        return;
    const QRectF bounds(picture.rect());
    const CanvasImageCache::Key key{{}, m_baseImage->cacheKey(), bounds, bounds, picture.size(), 1};
    if (m_shotCache.standIn(key))
        return;
    m_shotCache.adopt(key, picture);
    update();
}

bool AnnotationCanvas::shotReadyForTesting() const
{
    return !m_requestedShot;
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
    if (!image) {
        m_pixelEffectsCache.release();
    } else {
        const CanvasImageCache::Key key{committed,    image->cacheKey(), referenceRect(),
                                        screenRect(), device.size,       device.ratio};
        const QRectF screen = screenRect();
        paintCached(painter, m_pixelEffectsCache, key,
                    [screen, drawing = layerDrawing(committed)](QPainter& picture, const Layers& layers) {
                        picture.setClipRect(screen, Qt::IntersectClip);
                        intoSpaceOf(picture, drawing.reference, drawing.scale);
                        drawLayers(picture, layers, drawing);
                    });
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
    // A box dragged live changes every frame: the layers beneath it and those above it are kept as
    // two pictures for the drag, and only the box is drawn directly.
    Layers others;
    std::optional<AnyAnnotationLayer> live;
    Layers above;
    for (const AnyAnnotationLayer& layer : visible) {
        const TextLayer* text = layer.text();
        if (layer.isPixelEffect() || (text && m_editing && text->id() == m_editing->layer.id()))
            continue;
        const std::optional<AnyAnnotationLayer> replacement = liveReplacement(layer);
        if (replacement && !live)
            live = replacement;
        else
            (live ? above : others).push_back(replacement.value_or(layer));
    }
    const bool drawsDraft = draft && !draft->isPixelEffect();
    paintLayerPicture(painter, m_otherLayersCache, others, device);
    if (live) {
        painter.save();
        intoImageSpace(painter);
        drawLayers(painter, {*live});
        painter.restore();
    }
    paintLayerPicture(painter, m_aboveLiveCache, above, device);
    if (drawsDraft) {
        painter.save();
        intoImageSpace(painter);
        drawLayers(painter, {*draft});
        painter.restore();
    }
}

std::optional<AnyAnnotationLayer> AnnotationCanvas::liveReplacement(const AnyAnnotationLayer& layer) const
{
    if (m_liveRedact && layer.redact() && layer.id() == m_liveRedact->id())
        return *m_liveRedact;
    if (m_liveText && layer.text() && layer.id() == m_liveText->id())
        return *m_liveText;
    return std::nullopt;
}

void AnnotationCanvas::paintLayerPicture(QPainter& painter, CanvasImageCache& cache, const Layers& layers,
                                         Device device)
{
    const std::optional<QImage> image = drawingImage();
    const CanvasImageCache::Key key{
        layers, image ? image->cacheKey() : 0, referenceRect(), {}, device.size, device.ratio};
    paintCached(painter, cache, key,
                [drawing = layerDrawing(layers)](QPainter& picture, const Layers& drawn) {
                    intoSpaceOf(picture, drawing.reference, drawing.scale);
                    drawLayers(picture, drawn, drawing);
                });
}

void AnnotationCanvas::paintLiveStroke(QPainter& painter, Device device)
{
    if (m_currentTool != AnnotationTool::Blur) {
        m_blurredViewCache.release();
        m_requestedBlurredView.reset();
    }
    // Made as soon as the blur tool is chosen, so that a stroke finds it ready.
    const QImage* blurred = m_currentTool == AnnotationTool::Blur ? blurredView(device) : nullptr;
    if (m_activePenPoints.empty()) {
        m_liveStroke.reset();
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
        // Drawn again whole once the blurred view has come.
        if (blurred && m_liveStrokePlain)
            m_liveStroke.reset();
        m_liveStrokePlain = !blurred;
        const QRectF screen = screenRect();
        painter.drawImage(QPointF(0, 0),
                          m_liveStroke.extend(
                              m_activePenPoints, displayWidth(AnnotationTool::Blur, m_lineWidth), device.size,
                              device.ratio, [&](QPainter& picture, const QPainterPath& outline) {
                                  picture.setClipRect(screen);
                                  if (blurred) {
                                      picture.setClipPath(outline, Qt::IntersectClip);
                                      picture.drawImage(QPointF(0, 0), *blurred);
                                  } else {
                                      picture.fillPath(outline, QColor(128, 128, 128, 160));
                                  }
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

void AnnotationCanvas::prepareLiveStroke(Device device)
{
    if (m_liveStrokeRequested || m_liveStroke.fits(device.size, device.ratio))
        return;
    m_liveStrokeRequested = true;
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, device] {
        watcher->deleteLater();
        m_liveStrokeRequested = false;
        const std::optional<QImage> picture = workerResult(*watcher, "Preparing the stroke's picture");
        if (picture && m_activePenPoints.empty() && !m_liveStroke.fits(device.size, device.ratio))
            m_liveStroke.adopt(*picture);
    });
    watcher->setFuture(
        QtConcurrent::run([device] { return LiveStrokeBuffer::cleared(device.size, device.ratio); }));
}

// The blurred copy scaled to where the shot lies, made in the background like the shot; none until
// the copy and then that picture are ready.
const QImage* AnnotationCanvas::blurredView(Device device)
{
    const std::optional<QImage> image = drawingImage();
    if (!image || !effectCopiesReady())
        return nullptr;
    const std::optional<QImage> blurred = BlurBrush::preparedBlurredCopy(*image);
    if (!blurred)
        return nullptr;
    const CanvasImageCache::Key key{{}, blurred->cacheKey(), referenceRect(), {}, device.size, device.ratio};
    return scaledPicture(m_blurredViewCache, m_requestedBlurredView, key, *blurred);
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
