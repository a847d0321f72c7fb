#include "RegionRenderer.h"

#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Annotation/InkDrawing.h"
#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/ImageFilters.h"
#include "QuilloryCore/Image/ImageIdentityCache.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Render/Drawing.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace RegionRenderer {

namespace {

// Deliberately leaked, so that a background render still running at exit never meets a
// destroyed mutex.
ImageIdentityCache& pixelCache()
{
    static ImageIdentityCache* const instance = new ImageIdentityCache;
    return *instance;
}

// The whole copy, stretched over the shot, shows through each area in turn.
void showThroughAreas(const RegionLayer& layer, const QImage& image, const QSizeF& size,
                      QImage (*copyOf)(const QImage&), QPainter& painter)
{
    const std::vector<QPainterPath> areas = layer.areas();
    if (areas.empty())
        return;
    const QImage copy = copyOf(image);
    for (const QPainterPath& area : areas)
        BlurBrush::draw(copy, QRectF(QPointF(0, 0), size), area, painter);
}

// Fills `area` with the median colour of the ring between `inner` and `inner` grown by 3; nothing
// when there is no colour.
void fillWithSurroundings(const QImage& image, const QSizeF& size, const QRectF& inner,
                          const QPainterPath& area, QPainter& painter)
{
    if (const std::optional<QColor> colour = medianColor(image, size, Geometry::grown(inner, 3), inner)) {
        Drawing::setFillColor(painter, *colour);
        Drawing::fill(painter, area);
    }
}

// Each rectangle, grown by 2, takes its own colour from the untouched shot around it; the whole
// stroke takes the colour around the square under its first point.
void blend(const RegionLayer& layer, const QImage& image, const QSizeF& size, QPainter& painter)
{
    if (layer.rects.empty() && layer.points.empty())
        return;
    painter.save();
    for (const QRectF& rect : layer.rects) {
        const QRectF inner = Geometry::grown(rect, 2);
        fillWithSurroundings(image, size, inner, Geometry::path({inner}), painter);
    }
    if (!layer.points.empty()) {
        const double w = layer.width;
        const QPointF first = layer.points.front();
        const QRectF square(first.x() - w / 2, first.y() - w / 2, w, w);
        fillWithSurroundings(image, size, square, BlurBrush::strokePath(layer.points, w), painter);
    }
    painter.restore();
}

void redact(const RegionLayer& layer, QPainter& painter)
{
    const std::vector<QPainterPath> areas = layer.areas();
    if (areas.empty())
        return;
    painter.save();
    Drawing::setFillColor(painter, Qt::black);
    for (const QPainterPath& area : areas)
        Drawing::fill(painter, area);
    painter.restore();
}

QRectF scaled(const QRectF& rect, double sx, double sy)
{
    return QRectF(Geometry::minX(rect) * sx, Geometry::minY(rect) * sy, Geometry::width(rect) * sx,
                  Geometry::height(rect) * sy);
}

// v rounded half away from zero and kept within 0 ... limit; 0 for NaN.
int clampedIndex(double v, int limit)
{
    if (!(v > 0))
        return 0;
    return int(std::min(std::round(v), double(limit)));
}

// How many sampled pixels have each byte value, per channel of premultiplied R, G, B, A.
class ChannelCounts
{
public:
    void add(const uchar* pixels, int count)
    {
        for (int i = 0; i < 4 * count; ++i)
            ++m_counts[i % 4][pixels[i]];
        m_total += count;
    }

    bool isEmpty() const { return m_total == 0; }

    // The value at index total / 2 of the channel's sorted samples: the upper middle one for an
    // even count.
    double median(int channel) const
    {
        const qint64 index = m_total / 2;
        qint64 below = 0;
        int value = 0;
        while (below + m_counts[channel][value] <= index)
            below += m_counts[channel][value++];
        return value / 255.0;
    }

private:
    std::array<std::array<qint64, 256>, 4> m_counts{};
    qint64 m_total = 0;
};

} // namespace

void draw(const RegionLayer& layer, const QImage& image, const QSizeF& size, QPainter& painter)
{
    switch (layer.effect) {
    case RegionEffect::Blur:
        showThroughAreas(layer, image, size, &BlurBrush::blurredCopy, painter);
        return;
    case RegionEffect::Pixelate:
        showThroughAreas(layer, image, size, &pixelatedCopy, painter);
        return;
    case RegionEffect::Blend:
        blend(layer, image, size, painter);
        return;
    case RegionEffect::Redact:
        redact(layer, painter);
        return;
    }
}

void draw(const DrawingLayer& layer, QPainter& painter)
{
    const std::optional<InkDrawing> drawing = InkDrawing::decode(layer.data);
    if (!drawing)
        return;
    const QRectF own = drawing->bounds();
    if (Geometry::isEmpty(own) || !(Geometry::width(layer.bounds) > 0 && Geometry::height(layer.bounds) > 0))
        return;
    const QTransform device = painter.deviceTransform();
    const double scale = inkScale(own, layer.bounds, std::hypot(device.m11(), device.m12()));
    if (const std::optional<QImage> image = drawing->render(own, scale))
        ImageCompositor::drawImage(*image, layer.bounds, painter);
}

QImage pixelatedCopy(const QImage& image)
{
    if (image.isNull())
        return QImage();
    return pixelCache().resultFor(image, [](const QImage& source) {
        // The grid's origin is the bottom-left corner, where a y-up image space has its (0, 0).
        return ImageFilters::pixellate(source, pixelScale(source.size()), QPointF(0, source.height()));
    });
}

std::optional<QImage> preparedPixelatedCopy(const QImage& image)
{
    return pixelCache().cachedResult(image);
}

void releaseCache()
{
    pixelCache().clear();
}

double pixelScale(QSize pixelSize)
{
    return std::max(8.0, std::max(pixelSize.width(), pixelSize.height()) / 80.0);
}

std::optional<QColor> medianColor(const QImage& image, const QSizeF& size, const QRectF& outer,
                                  const QRectF& excluding)
{
    if (!(size.width() > 0 && size.height() > 0))
        return std::nullopt;
    const double sx = image.width() / size.width();
    const double sy = image.height() / size.height();
    // Cropped only after clipping to the image: QImage::copy would pad what lies outside.
    const QRectF area = Geometry::intersection(Geometry::integral(scaled(outer, sx, sy)),
                                               QRectF(0, 0, image.width(), image.height()));
    if (Geometry::isNull(area) || !(area.width() >= 1 && area.height() >= 1))
        return std::nullopt;
    const QImage crop = image.copy(area.toRect()).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (crop.isNull())
        return std::nullopt;

    const int w = crop.width();
    const int h = crop.height();
    const int x0 = clampedIndex(Geometry::minX(excluding) * sx - area.x(), w);
    const int x1 = clampedIndex(Geometry::maxX(excluding) * sx - area.x(), w);
    const int y0 = clampedIndex(Geometry::minY(excluding) * sy - area.y(), h);
    const int y1 = clampedIndex(Geometry::maxY(excluding) * sy - area.y(), h);
    ChannelCounts counts;
    for (int y = 0; y < h; ++y) {
        const uchar* row = crop.constScanLine(y);
        if (y0 <= y && y < y1 && x0 < x1) {
            counts.add(row, x0);
            counts.add(row + 4 * x1, w - x1);
        } else {
            counts.add(row, w);
        }
    }
    // The excluded span covers the whole crop: every pixel under it counts.
    if (counts.isEmpty()) {
        for (int y = 0; y < h; ++y)
            counts.add(crop.constScanLine(y), w);
    }

    const double alpha = counts.median(3);
    if (!(alpha > 0))
        return QColor::fromRgbF(0, 0, 0, 1);
    const auto unpremultiplied = [&](int channel) {
        return float(std::min(counts.median(channel) / alpha, 1.0));
    };
    return QColor::fromRgbF(unpremultiplied(0), unpremultiplied(1), unpremultiplied(2), 1);
}

double inkScale(const QRectF& drawingBounds, const QRectF& layerBounds, double deviceScale)
{
    const double s = std::max(deviceScale, 1.0);
    const double width = Geometry::width(drawingBounds);
    const double longer = std::max(width, Geometry::height(drawingBounds));
    return std::max(0.1, std::min(4096 / longer, Geometry::width(layerBounds) * s / width));
}

int pixelationsForTesting()
{
    return pixelCache().computations();
}

} // namespace RegionRenderer
