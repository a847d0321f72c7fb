#include "ImageCompositor.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Image/OpaqueSpans.h"
#include "QuilloryCore/Render/FrameRenderer.h"
#include "QuilloryCore/Render/ImageCompositorBackground.h"
#include "QuilloryCore/Render/ImageCompositorGeometry.h"
#include "QuilloryCore/Render/ImageCompositorLayers.h"
#include "QuilloryCore/Render/ImageCompositorLaying.h"
#include "QuilloryCore/Render/ImageCompositorShadow.h"
#include "QuilloryCore/Render/OverlayEffects.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ImageCompositor {

namespace {

using Layers = std::vector<AnyAnnotationLayer>;

// The longer side of the blurred background's source: enough for a picture blurred by 5 % of it.
constexpr double blurSourceSide = 480;

bool hasArea(const QSizeF& size)
{
    return size.width() > 0 && size.height() > 0;
}

QRectF rectOf(const QSizeF& size)
{
    return QRectF(QPointF(0, 0), size);
}

double longerSide(const QSizeF& size)
{
    return std::max(size.width(), size.height());
}

// The shot with every layer baked in, stacked as in a full render, at the scale given.
std::optional<QImage> flatten(const QImage& image, const QSizeF& size, const Layers& layers, double scale)
{
    const LayerGroups groups = groupLayers(layers);
    return renderOffscreen(size, scale,
                           [&](QPainter& painter) { drawFlattened(image, size, groups, painter); });
}

// The blurred background's source: the shot with its layers in array order, at most blurSourceSide
// pixels on its longer side.
std::optional<QImage> blurSource(const QImage& image, const QSizeF& size, const Layers& layers)
{
    return renderOffscreen(size, std::min(1.0, blurSourceSide / longerSide(size)), [&](QPainter& painter) {
        drawImage(image, rectOf(size), painter);
        drawLayers(layers, image, size, painter);
    });
}

// Crop and turn ---------------------------------------------------------------------------------------

// The flattened copy's scale: the shot's own pixel density, capped so that the longer side stays
// within maxPixelSide.
double flattenScale(const QImage& image, const QSizeF& size, std::optional<double> maxPixelSide)
{
    const double scale = image.width() / size.width();
    return maxPixelSide ? std::min(scale, *maxPixelSide / longerSide(size)) : scale;
}

// The crop's whole pixels within the image; the logical size follows the crop itself, not its
// pixels. Nothing when less than a pixel is left.
std::optional<TransformedShot> cropped(const TransformedShot& shot, const QRectF& crop)
{
    const double width = shot.image.width(), height = shot.image.height();
    const QRectF pixels(::Geometry::minX(crop) * width, ::Geometry::minY(crop) * height,
                        ::Geometry::width(crop) * width, ::Geometry::height(crop) * height);
    // QImage::copy would pad what lies outside the image instead of leaving it out.
    const QRectF cut = ::Geometry::intersection(::Geometry::integral(pixels), QRectF(0, 0, width, height));
    if (::Geometry::isNull(cut) || ::Geometry::width(cut) < 1 || ::Geometry::height(cut) < 1)
        return std::nullopt;
    QImage image = shot.image.copy(cut.toRect());
    if (image.isNull())
        return std::nullopt;
    return TransformedShot{std::move(image), QSizeF(shot.size.width() * ::Geometry::width(crop),
                                                    shot.size.height() * ::Geometry::height(crop))};
}

// Turned clockwise by quarterTurns (1 to 3) quarter turns about its centre.
std::optional<TransformedShot> turned(const TransformedShot& shot, int quarterTurns)
{
    const bool swaps = quarterTurns % 2 == 1;
    const QSizeF size = swaps ? shot.size.transposed() : shot.size;
    const QSize exactPixels = swaps ? shot.image.size().transposed() : shot.image.size();
    const QRectF centred(-shot.size.width() / 2, -shot.size.height() / 2, shot.size.width(),
                         shot.size.height());
    std::optional<QImage> image =
        renderOffscreen(size, shot.image.width() / shot.size.width(), [&](QPainter& painter) {
            painter.translate(size.width() / 2, size.height() / 2);
            painter.rotate(90 * quarterTurns);
            if (painter.device()->width() == exactPixels.width() &&
                painter.device()->height() == exactPixels.height()) {
                // Whole pixels land on whole pixels: sampling the nearest keeps every one exact.
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter.drawImage(centred, shot.image);
            } else {
                drawImage(shot.image, centred, painter);
            }
        });
    if (!image)
        return std::nullopt;
    return TransformedShot{std::move(*image), size};
}

// Ordinary path ---------------------------------------------------------------------------------------

struct Render
{
    const QImage& image;
    QSizeF size;
    const Layers& layers;
    LayerGroups groups;
    const BeautifyOptions& options;
    bool frontEffects;
    Geometry geometry;
    // Canvas units to pixels, at most 1.
    double scale;

    QRectF content() const { return QRectF(geometry.contentOrigin, geometry.layout.size); }
};

// Whether every pixel of the image is opaque.
bool isOpaque(const QImage& image)
{
    const OpaqueSpans spans(image);
    for (int y = 0; y < image.height(); ++y) {
        const OpaqueSpans::Span span = spans.row(y);
        if (span.begin != 0 || span.end != image.width())
            return false;
    }
    return true;
}

// The frame with the shot inside it, in the device's own units. Only the stack draws much under its
// screen, so only there is the shot looked at for transparent pixels.
void drawDevice(const Render& render, bool opaqueShot, QPainter& painter)
{
    FrameRenderer::draw(
        render.options.frame, render.geometry.layout, render.size, painter,
        [&](const QRectF& rect) {
            drawShot(render.image, render.size, render.groups.pixelEffects, rect, painter);
        },
        opaqueShot);
}

// The device's bitmap and where it lies on the canvas.
struct Device
{
    QImage image;
    // In canvas units, on whole pixels of the canvas.
    QRectF box;
};

// The canvas's pixels per unit across and down.
QSizeF pixelsPerUnit(const Render& render, const QPainter& canvas)
{
    return QSizeF(canvas.device()->width() / render.geometry.canvas.width(),
                  canvas.device()->height() / render.geometry.canvas.height());
}

QRectF scaled(const QRectF& rect, const QSizeF& factors)
{
    return QRectF(rect.x() * factors.width(), rect.y() * factors.height(), rect.width() * factors.width(),
                  rect.height() * factors.height());
}

// The device drawn straight onto the canvas's pixel grid: its bitmap covers the whole canvas pixels
// under the device box, so that it and its shadow are laid on the canvas pixel for pixel rather
// than resampled. The bitmap is drawn in bands at once, in QPainter's own pixel format: a frame's
// fills and the shot cover millions of pixels at full size, several times over.
std::optional<Device> renderDevice(const Render& render, const QSizeF& canvasPixelsPerUnit)
{
    const QRectF content = render.content();
    const QRectF pixels = ::Geometry::integral(scaled(content, canvasPixelsPerUnit));
    std::optional<QImage> image = renderOffscreenInPaintersFormat(pixels.size(), 1, [&](QPainter& painter) {
        painter.translate(-pixels.topLeft());
        painter.scale(canvasPixelsPerUnit.width(), canvasPixelsPerUnit.height());
        painter.translate(content.topLeft());
        const bool opaqueShot = render.options.frame == FrameStyle::Stack && isOpaque(render.image);
        drawInBands(painter, [&](QPainter& band) { drawDevice(render, opaqueShot, band); });
    });
    if (!image)
        return std::nullopt;
    const QSizeF unitsPerPixel(1 / canvasPixelsPerUnit.width(), 1 / canvasPixelsPerUnit.height());
    return Device{std::move(*image), scaled(pixels, unitsPerPixel)};
}

// The canvas pixel nearest to a point in canvas units.
QPoint pixelAt(const QPointF& point, const QSizeF& canvasPixelsPerUnit)
{
    return QPoint(int(std::lround(point.x() * canvasPixelsPerUnit.width())),
                  int(std::lround(point.y() * canvasPixelsPerUnit.height())));
}

// The shadow under the device and the device over it.
void layDeviceWithShadow(const Render& render, const Device& device, const OpaqueSpans& opaque,
                         const QSizeF& canvasPixelsPerUnit, QImage& canvas)
{
    const QPoint topLeft = pixelAt(device.box.topLeft(), canvasPixelsPerUnit);
    const std::optional<DeviceShadow> shadow =
        render.options.shadow > 0
            ? DeviceShadow::make(device.image, render.options.shadow,
                                 FrameRenderer::unit(render.geometry.layout.size), render.scale)
            : std::nullopt;
    if (!shadow) {
        layDevice(canvas, device.image, topLeft, opaque, nullptr);
        return;
    }
    const QRectF rect = shadowRectOnCanvas(shadow->frame(), device.box, device.image.size());
    const LaidShadow laid{*shadow, pixelAt(rect.topLeft(), canvasPixelsPerUnit)};
    layDevice(canvas, device.image, topLeft, opaque, &laid);
}

// The background over the whole canvas, painted only where it shows.
void paintBackground(const Render& render, const QRegion& shown, const QSizeF& canvasPixelsPerUnit,
                     QPainter& painter)
{
    const BeautifyBackground& background = render.options.background;
    const QRectF canvas = rectOf(render.geometry.canvas);
    if (const MeshPreset* mesh = background.meshPreset()) {
        paintMesh(*mesh, scaled(canvas, canvasPixelsPerUnit), static_cast<QImage&>(*painter.device()), shown);
        return;
    }
    const std::optional<QImage> bitmap =
        backgroundBitmap(background, [&] { return blurSource(render.image, render.size, render.layers); });
    drawInBands(painter, shown, [&](QPainter& band) { drawBackground(background, bitmap, canvas, band); });
}

void drawCanvas(const Render& render, QPainter& painter)
{
    // Offscreen renders always paint on an image.
    QImage& canvas = static_cast<QImage&>(*painter.device());
    const QRectF content = render.content();
    const QSizeF canvasPixelsPerUnit = pixelsPerUnit(render, painter);
    // The device comes first: nothing need be painted where it will hide the canvas.
    const std::optional<Device> device = renderDevice(render, canvasPixelsPerUnit);
    const OpaqueSpans opaque = device ? OpaqueSpans(device->image) : OpaqueSpans();
    const QRegion hidden =
        device ? opaque.region(pixelAt(device->box.topLeft(), canvasPixelsPerUnit)) : QRegion();

    paintBackground(render, QRegion(canvas.rect()).subtracted(hidden), canvasPixelsPerUnit, painter);
    OverlayEffects::draw(render.options.effect, render.geometry.canvas, content, OverlayEffects::Pass::Behind,
                         painter);
    if (device)
        layDeviceWithShadow(render, *device, opaque, canvasPixelsPerUnit, canvas);
    if (render.frontEffects)
        OverlayEffects::draw(render.options.effect, render.geometry.canvas, content,
                             OverlayEffects::Pass::Front, painter);
    drawOtherLayers(render.groups.others, render.image, render.size, render.geometry.shotRect(), painter);
}

// Nothing when the canvas cannot be made.
std::optional<QImage> renderCanvas(const QImage& image, const QSizeF& size, const Layers& layers,
                                   const BeautifyOptions& options, std::optional<double> maxPixelSide,
                                   bool frontEffects)
{
    const Geometry geometry = ImageCompositor::geometry(size, options);
    const double scale = maxPixelSide ? std::min(1.0, *maxPixelSide / longerSide(geometry.canvas)) : 1.0;
    const Render render{image, size, layers, groupLayers(layers), options, frontEffects, geometry, scale};
    return renderOffscreen(geometry.canvas, scale, [&](QPainter& painter) { drawCanvas(render, painter); });
}

} // namespace

QImage composite(const QImage& image, const QSizeF& size, const Layers& layers,
                 const BeautifyOptions& options, std::optional<double> maxPixelSide, bool frontEffects)
{
    if (!hasArea(size))
        return image;
    if (!options.transformsShot())
        return renderCanvas(image, size, layers, options, maxPixelSide, frontEffects).value_or(image);
    const std::optional<TransformedShot> shot = transformedShot(image, size, layers, options, maxPixelSide);
    if (!shot)
        return image;
    BeautifyOptions untransformed = options;
    untransformed.crop.reset();
    untransformed.rotationQuarterTurns = 0;
    return renderCanvas(shot->image, shot->size, {}, untransformed, maxPixelSide, frontEffects)
        .value_or(image);
}

QImage composite(const QImage& image, const Layers& layers, const BeautifyOptions& options,
                 std::optional<double> maxPixelSide, bool frontEffects)
{
    return composite(image, image.deviceIndependentSize(), layers, options, maxPixelSide, frontEffects);
}

std::optional<TransformedShot> transformedShot(const QImage& image, const QSizeF& size, const Layers& layers,
                                               const BeautifyOptions& options,
                                               std::optional<double> maxPixelSide)
{
    if (!hasArea(size))
        return std::nullopt;
    std::optional<QImage> flattened = flatten(image, size, layers, flattenScale(image, size, maxPixelSide));
    if (!flattened)
        return std::nullopt;
    std::optional<TransformedShot> shot = TransformedShot{std::move(*flattened), size};
    if (const std::optional<QRectF> crop = options.effectiveCrop())
        shot = cropped(*shot, *crop);
    if (shot && options.normalizedQuarterTurns() != 0)
        shot = turned(*shot, options.normalizedQuarterTurns());
    return shot;
}

} // namespace ImageCompositor
