/*
 * Turns a brush stroke into a filled outline and paints a blurred image through it. strokePath
 * gives the outline, blurredCopy fills the cache that preparedBlurredCopy merely looks in, and
 * draw takes both results as arguments, so it starts no blur itself. One process-wide cache serves
 * the lookups, the release and the computation count.
 */
#include "BlurBrush.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPathStroker>

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/ImageFilters.h"
#include "QuilloryCore/Image/ImageIdentityCache.h"

namespace BlurBrush {

namespace {

// Deliberately leaked, so that a background render still running at exit never meets a
// destroyed mutex.
ImageIdentityCache& cache()
{
    static ImageIdentityCache* const instance = new ImageIdentityCache;
    return *instance;
}

QPainterPath disc(QPointF centre, double width)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QRectF(centre.x() - width / 2, centre.y() - width / 2, width, width));
    return path;
}

} // namespace

QPainterPath strokePath(const QList<QPointF>& points, double width)
{
    // Written as a negation so that a NaN width also gives the empty path.
    if (points.empty() || !(width > 0))
        return QPainterPath();
    // Qt's stroker gives nothing for a line of no length; a brush touching one spot leaves a dot.
    if (Geometry::isSingleSpot(points))
        return disc(points.front(), width);
    QPainterPath line(points.front());
    for (qsizetype i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    QPainterPath outline = stroker.createStroke(line);
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

double sigma(QSizeF size)
{
    // A 2700 × 1200 image gets 2700 / 90 = 30; with a longer side of 900 or less the floor of 10
    // applies.
    return std::max(std::max(size.width(), size.height()) / 90, 10.0);
}

QImage blurredCopy(const QImage& image)
{
    if (image.isNull())
        return QImage();
    return cache().resultFor(image, [](const QImage& source) {
        QImage blurred = ImageFilters::gaussianBlur(source, sigma(source.size()), ImageFilters::Edges::Clamp);
        if (!blurred.isNull())
            blurred.setDevicePixelRatio(source.devicePixelRatio());
        return blurred;
    });
}

std::optional<QImage> preparedBlurredCopy(const QImage& image)
{
    return cache().cachedResult(image);
}

void draw(const QImage& blurred, const QRectF& rect, const QPainterPath& stroke, QPainter& painter)
{
    if (blurred.isNull())
        return;
    // The copy lets the winding rule be forced whatever rule the caller's path has, so a
    // self-crossing stroke leaves no unblurred holes.
    QPainterPath clip = stroke;
    clip.setFillRule(Qt::WindingFill);
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, blurred);
    painter.restore();
}

void releaseCache()
{
    cache().clear();
}

int computationsForTesting()
{
    return cache().computations();
}

} // namespace BlurBrush
