#include "Platform.h"

#include "QuilloryCore/Image/LargeBuffer.h"
#include "QuilloryCore/Parallel.h"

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

// Formats whose pixels become the drawing form by swapping red and blue alone: their 32-bit words
// hold alpha, red, green, blue from the top byte down, the drawing form's bytes run red, green, blue,
// alpha, and both are premultiplied (RGB32 always opaque).
bool swapsIntoDrawingFormat(QImage::Format format)
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian &&
           (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied);
}

// A drawable copy made in bands on all cores into LargeBuffer memory: Qt's conversion of a picture
// that is shared runs on one thread into fresh memory, and a 5K picture's fresh pages alone cost
// more than the pass. Null when the copy cannot be made.
QImage swappedIntoDrawingFormat(const QImage& image)
{
    QImage bitmap = LargeBuffer::image(image.width(), image.height(), drawingFormat);
    if (bitmap.isNull())
        return bitmap;
    const quint32 opaque = image.format() == QImage::Format_RGB32 ? 0xff000000u : 0;
    const uchar* const from = image.constBits();
    const qsizetype fromBytesPerLine = image.bytesPerLine();
    uchar* const to = bitmap.bits();
    const qsizetype toBytesPerLine = bitmap.bytesPerLine();
    const int width = image.width();
    Parallel::forRanges(image.height(), Parallel::grainFor(8, width), [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            const auto* source = reinterpret_cast<const quint32*>(from + row * fromBytesPerLine);
            auto* target = reinterpret_cast<quint32*>(to + row * toBytesPerLine);
            for (int x = 0; x < width; ++x) {
                const quint32 pixel = source[x];
                target[x] =
                    (pixel & 0xff00ff00u) | ((pixel >> 16) & 0xffu) | ((pixel & 0xffu) << 16) | opaque;
            }
        }
    });
    bitmap.setColorSpace(image.colorSpace());
    return bitmap;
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
    // A picture held elsewhere too is copied anyway; one held only here is converted in place.
    if (!image.isDetached() && swapsIntoDrawingFormat(image.format())) {
        if (QImage swapped = swappedIntoDrawingFormat(image); !swapped.isNull())
            image = std::move(swapped);
    }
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
