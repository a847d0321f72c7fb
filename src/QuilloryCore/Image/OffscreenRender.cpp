#include "OffscreenRender.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Parallel.h"

#include <QPainter>
#include <QSysInfo>
#include <algorithm>
#include <cmath>

namespace ImageCompositor {

namespace {

// Rounded half away from zero and at least 1; nothing when the product is not a number of pixels.
std::optional<double> pixelSide(double logical, double scale)
{
    const double pixels = logical * scale;
    if (!std::isfinite(pixels))
        return std::nullopt;
    return std::max(1.0, std::round(pixels));
}

bool isDrawableSide(double logical)
{
    return logical > 0 && std::isfinite(logical);
}

// A painter on the rows of painter's bitmap from top on, in painter's state, limited to pixels
// where given.
void startLike(QPainter& band, const QPainter& painter, int top, const QRegion* pixels)
{
    band.setRenderHints(painter.renderHints());
    band.setPen(painter.pen());
    band.setBrush(painter.brush());
    // Set before the transform, so that it is read in pixels.
    if (pixels)
        band.setClipRegion(pixels->translated(0, -top));
    band.setTransform(painter.transform() * QTransform::fromTranslate(0, -top));
    if (painter.hasClipping())
        band.setClipPath(painter.clipPath(), pixels ? Qt::IntersectClip : Qt::ReplaceClip);
}

// Enough rows that a band's fixed costs stay small, few enough that the threads share the work
// evenly. Fixed, so that a render does not depend on the number of threads.
constexpr int bandRows = 64;

// Rows per task when a bitmap is converted.
constexpr int rowGrain = 16;

void drawBands(QPainter& painter, const QRegion* pixels, const DrawingStep& drawStep)
{
    auto* const image = dynamic_cast<QImage*>(painter.device());
    if (!image) {
        drawStep(painter);
        return;
    }
    uchar* const bits = image->bits();
    const auto drawBand = [&](int band) {
        const int top = band * bandRows;
        QImage rows(bits + qsizetype(top) * image->bytesPerLine(), image->width(),
                    std::min(bandRows, image->height() - top), image->bytesPerLine(), image->format());
        QPainter bandPainter(&rows);
        startLike(bandPainter, painter, top, pixels);
        drawStep(bandPainter);
    };
    drawBand(0);
    const int bands = (image->height() + bandRows - 1) / bandRows;
    Parallel::forRanges(bands - 1, 1, [&](int begin, int end) {
        for (int band = begin; band < end; ++band)
            drawBand(band + 1);
    });
}

using MakeBitmap = std::optional<QImage> (*)(const QSizeF&);

std::optional<QImage> render(const QSizeF& size, double scale, MakeBitmap makeBitmap,
                             const DrawingStep& drawStep)
{
    if (!isDrawableSide(size.width()) || !isDrawableSide(size.height()))
        return std::nullopt;
    const std::optional<double> width = pixelSide(size.width(), scale);
    const std::optional<double> height = pixelSide(size.height(), scale);
    if (!width || !height)
        return std::nullopt;
    std::optional<QImage> bitmap = makeBitmap(QSizeF(*width, *height));
    if (!bitmap)
        return std::nullopt;

    QPainter painter(&*bitmap);
    if (!painter.isActive())
        return std::nullopt;
    startFromDrawingDefaults(painter);
    painter.scale(*width / size.width(), *height / size.height());
    drawStep(painter);
    painter.end();
    return bitmap;
}

// One premultiplied 0xAARRGGBB word as the bytes R, G, B, A: the same values in the other order.
quint32 rgbaFromArgb(quint32 argb)
{
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return (argb & 0xff00ff00) | ((argb >> 16) & 0xff) | ((argb & 0xff) << 16);
    else
        return (argb << 8) | (argb >> 24);
}

// Format_ARGB32_Premultiplied to Format_RGBA8888_Premultiplied where the pixels lie, in parallel.
void toDrawingFormat(QImage& bitmap)
{
    uchar* const bits = bitmap.bits();
    const qsizetype bytesPerLine = bitmap.bytesPerLine();
    const int width = bitmap.width();
    Parallel::forRanges(bitmap.height(), Parallel::grainFor(rowGrain, width), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* const row = reinterpret_cast<quint32*>(bits + y * bytesPerLine);
            std::transform(row, row + width, row, rgbaFromArgb);
        }
    });
    bitmap.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
}

} // namespace

void startFromDrawingDefaults(QPainter& painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPen pen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::black);
}

std::optional<QImage> renderOffscreen(const QSizeF& size, double scale, const DrawingStep& drawStep)
{
    return render(size, scale, Platform::imageForDrawing, drawStep);
}

std::optional<QImage> renderOffscreenInPaintersFormat(const QSizeF& size, double scale,
                                                      const DrawingStep& drawStep)
{
    std::optional<QImage> bitmap = render(size, scale, Platform::imageForPainting, drawStep);
    if (bitmap)
        toDrawingFormat(*bitmap);
    return bitmap;
}

void drawInBands(QPainter& painter, const DrawingStep& drawStep)
{
    drawBands(painter, nullptr, drawStep);
}

void drawInBands(QPainter& painter, const QRegion& pixels, const DrawingStep& drawStep)
{
    drawBands(painter, &pixels, drawStep);
}

void drawImage(const QImage& image, const QRectF& rect, QPainter& painter)
{
    // A rectangle with negative sides names the same area; it never mirrors the image.
    const QRectF target = Geometry::standardized(rect);
    if (Geometry::isEmpty(target))
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

} // namespace ImageCompositor
