#include "Platform.h"

#include "QuilloryCore/Image/LargeBuffer.h"

#include <QColorSpace>
#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

constexpr QImage::Format drawingFormat = QImage::Format_RGBA8888_Premultiplied;

// Rounded half away from zero and at least 1; nothing when the side cannot be a pixel count.
std::optional<int> pixelCount(double points)
{
    if (!(points > 0) || !std::isfinite(points))
        return std::nullopt;
    const double pixels = std::max(1.0, std::round(points));
    if (pixels > double(maxBitmapPixels))
        return std::nullopt;
    return int(pixels);
}

// QPainter ignores colour spaces, so a picture tagged with another one would be drawn with shifted
// colours unless it is converted once here. An untagged image counts as sRGB.
void toSRGBAtOnePixelPerUnit(QImage& bitmap)
{
    const QColorSpace sRGB(QColorSpace::SRgb);
    if (bitmap.colorSpace().isValid() && bitmap.colorSpace() != sRGB)
        bitmap.convertToColorSpace(sRGB);
    bitmap.setDevicePixelRatio(1);
}

} // namespace

std::optional<QImage> imageForDrawing(const QImage& image)
{
    QImage bitmap = image.convertToFormat(drawingFormat);
    toSRGBAtOnePixelPerUnit(bitmap);
    if (bitmap.isNull())
        return std::nullopt;
    return bitmap;
}

bool convertForDrawing(QImage& image)
{
    image.convertTo(drawingFormat);
    toSRGBAtOnePixelPerUnit(image);
    return !image.isNull();
}

namespace {

// A transparent bitmap of the given form; see imageForDrawing.
std::optional<QImage> blankImage(const QSizeF& pointSize, QImage::Format format)
{
    const std::optional<int> width = pixelCount(pointSize.width());
    const std::optional<int> height = pixelCount(pointSize.height());
    if (!width || !height || qint64(*width) * *height > maxBitmapPixels)
        return std::nullopt;
    QImage bitmap = LargeBuffer::image(*width, *height, format);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.fill(Qt::transparent);
    return bitmap;
}

} // namespace

std::optional<QImage> imageForDrawing(const QSizeF& pointSize)
{
    return blankImage(pointSize, drawingFormat);
}

std::optional<QImage> imageForPainting(const QSizeF& pointSize)
{
    return blankImage(pointSize, QImage::Format_ARGB32_Premultiplied);
}

} // namespace Platform
