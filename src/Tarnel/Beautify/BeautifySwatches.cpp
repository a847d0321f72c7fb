/*
 * Draws small pictures of preset backgrounds and shrinks screenshots for previews. A swatch
 * request is turned into a string key, looked up in a cache that lives as long as the process, and
 * drawn only on a miss. Downscaling does not touch that cache and keeps no state.
 */
#include "BeautifySwatches.h"

#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Render/ImageCompositorBackground.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal swatchSide = 72;

// The prefixes keep a gradient and a mesh with the same id apart: id "a" gives "g-a" and "m-a".
// Everything else shares one key, since it all yields the same transparent swatch.
QString keyOf(const BeautifyBackground& background)
{
    if (const GradientPreset* gradient = background.gradientPreset())
        return QStringLiteral("g-") + gradient->id();
    if (const MeshPreset* mesh = background.meshPreset())
        return QStringLiteral("m-") + mesh->id();
    return QStringLiteral("other");
}

QImage drawnSwatch(const BeautifyBackground& background)
{
    const qreal scale = qGuiApp->devicePixelRatio();
    QImage swatch(QSizeF(swatchSide * scale, swatchSide * scale).toSize(),
                  QImage::Format_RGBA8888_Premultiplied);
    swatch.setDevicePixelRatio(scale);
    // A new QImage starts with undefined pixels, and for a background without a preset this fill
    // is the whole picture.
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF rect(0, 0, swatchSide, swatchSide);
    if (const GradientPreset* gradient = background.gradientPreset())
        ImageCompositor::drawGradient(*gradient, rect, painter);
    else if (const MeshPreset* mesh = background.meshPreset())
        ImageCompositor::drawMesh(*mesh, rect, painter);
    return swatch;
}

} // namespace

namespace BeautifySwatches {

QImage image(const BeautifyBackground& background)
{
    static QHash<QString, QImage> cache;
    const QString key = keyOf(background);
    auto found = cache.constFind(key);
    if (found == cache.constEnd())
        found = cache.insert(key, drawnSwatch(background));
    return *found;
}

QImage downscaled(const QImage& image, double maxSide)
{
    const QSizeF size = image.deviceIndependentSize();
    const double longest = std::max(size.width(), size.height());
    // 1440 × 900 points with maxSide 240 give a scale of 1/6 and so 240 × 150. A longest side of 1
    // or less skips the division, which keeps an empty image from dividing by zero.
    const double scale = std::min(longest > 1 ? maxSide / longest : maxSide, 1.0);
    const double width = std::round(size.width() * scale);
    const double height = std::round(size.height() * scale);
    // Tested while the values are still doubles, because converting a non-finite or oversized one
    // to int is undefined.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1 ||
        width * height > double(Platform::maxBitmapPixels))
        return image;
    QImage small = image.scaled(int(width), int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    small.setDevicePixelRatio(1);
    return small;
}

} // namespace BeautifySwatches
