#include "OffscreenRender.h"

#include "Geometry.h"
#include "Parallel.h"
#include "Platform.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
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

// The state a fresh bitmap context starts with, which the drawing code relies on when it sets only
// the colour or the width it needs.
void startFromDrawingDefaults(QPainter& painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPen pen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::black);
}

// The transparent bitmap of a render and its pixels per logical unit across and down.
struct Bitmap
{
    QImage image;
    QSizeF pixelsPerUnit;
};

std::optional<Bitmap> makeBitmap(const QSizeF& size, double scale)
{
    if (!isDrawableSide(size.width()) || !isDrawableSide(size.height()))
        return std::nullopt;
    const std::optional<double> width = pixelSide(size.width(), scale);
    const std::optional<double> height = pixelSide(size.height(), scale);
    if (!width || !height)
        return std::nullopt;
    std::optional<QImage> image = Platform::imageForDrawing(QSizeF(*width, *height));
    if (!image)
        return std::nullopt;
    return Bitmap{std::move(*image), QSizeF(*width / size.width(), *height / size.height())};
}

// Runs drawStep on the rows [top, top + image's height) of a bitmap, image being those rows.
bool drawRows(QImage& image, int top, const QSizeF& pixelsPerUnit, const DrawingStep& drawStep)
{
    QPainter painter(&image);
    if (!painter.isActive())
        return false;
    startFromDrawingDefaults(painter);
    painter.translate(0, -top);
    painter.scale(pixelsPerUnit.width(), pixelsPerUnit.height());
    drawStep(painter);
    return true;
}

// Enough rows that a band's fixed costs stay small, few enough that the threads share the work
// evenly. Fixed, so that a render does not depend on the number of threads.
constexpr int bandRows = 64;

} // namespace

std::recursive_mutex& shadowLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::optional<QImage> renderOffscreen(const QSizeF& size, double scale, const DrawingStep& drawStep)
{
    const std::lock_guard<std::recursive_mutex> guard(shadowLock());
    std::optional<Bitmap> bitmap = makeBitmap(size, scale);
    if (!bitmap || !drawRows(bitmap->image, 0, bitmap->pixelsPerUnit, drawStep))
        return std::nullopt;
    return std::move(bitmap->image);
}

std::optional<QImage> renderOffscreenInBands(const QSizeF& size, double scale, const DrawingStep& drawStep)
{
    const std::lock_guard<std::recursive_mutex> guard(shadowLock());
    std::optional<Bitmap> bitmap = makeBitmap(size, scale);
    if (!bitmap)
        return std::nullopt;
    QImage& image = bitmap->image;
    uchar* const bits = image.bits();
    std::atomic<bool> drawn = true;
    const auto drawBand = [&](int band) {
        const int top = band * bandRows;
        QImage rows(bits + top * image.bytesPerLine(), image.width(),
                    std::min(bandRows, image.height() - top), image.bytesPerLine(), image.format());
        if (!drawRows(rows, top, bitmap->pixelsPerUnit, drawStep))
            drawn = false;
    };
    drawBand(0);
    const int bands = (image.height() + bandRows - 1) / bandRows;
    Parallel::forRanges(bands - 1, 1, [&](int begin, int end) {
        for (int band = begin; band < end; ++band)
            drawBand(band + 1);
    });
    if (!drawn)
        return std::nullopt;
    return std::move(image);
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
