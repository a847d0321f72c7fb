#include "CaptureGeometry.h"

#include <algorithm>
#include <cmath>

#include <QScreen>

#include "QuilloryCore/Geometry.h"

namespace CaptureGeometry {

ScreenPixels screenPixels(const QScreen& screen)
{
    const QRect geometry = screen.geometry();
    const qreal scale = screen.devicePixelRatio();
    const QSize size(qRound(geometry.width() * scale), qRound(geometry.height() * scale));
    return ScreenPixels{QRect(geometry.topLeft(), size), scale};
}

QRect pixelRect(const QRectF& points, qreal scale, const QSize& bounds)
{
    if (Geometry::isNull(points))
        return QRect();
    // Edges stay doubles until they lie inside the bounds, so no huge value is turned into an int.
    const double left = std::floor(Geometry::minX(points) * scale);
    const double top = std::floor(Geometry::minY(points) * scale);
    const double right = std::min(left + std::trunc(Geometry::width(points) * scale), double(bounds.width()));
    const double bottom =
        std::min(top + std::trunc(Geometry::height(points) * scale), double(bounds.height()));
    const double clippedLeft = std::max(left, 0.0);
    const double clippedTop = std::max(top, 0.0);
    if (!(clippedLeft < right && clippedTop < bottom))
        return QRect();
    return QRect(int(clippedLeft), int(clippedTop), int(right - clippedLeft), int(bottom - clippedTop));
}

QRectF pixelsUnder(const QPointF& a, const QPointF& b, qreal pixel, const QSizeF& bounds)
{
    const auto pixelStart = [pixel](qreal value) { return std::floor(value / pixel) * pixel; };
    const qreal left = pixelStart(std::min(a.x(), b.x()));
    const qreal top = pixelStart(std::min(a.y(), b.y()));
    const qreal right = std::min(pixelStart(std::max(a.x(), b.x())) + pixel, bounds.width());
    const qreal bottom = std::min(pixelStart(std::max(a.y(), b.y())) + pixel, bounds.height());
    return QRectF(left, top, right - left, bottom - top);
}

QRectF localFrame(const QRect& rootFrame, const ScreenPixels& screen)
{
    const QPoint offset = rootFrame.topLeft() - screen.rect.topLeft();
    return QRectF(offset.x() / screen.scale, offset.y() / screen.scale, rootFrame.width() / screen.scale,
                  rootFrame.height() / screen.scale);
}

QRect rootFrame(const QRect& globalFrame, const ScreenPixels& screen)
{
    const QPointF offset = QPointF(globalFrame.topLeft() - screen.rect.topLeft()) * screen.scale;
    return QRectF(screen.rect.topLeft() + offset, QSizeF(globalFrame.size()) * screen.scale).toAlignedRect();
}

QRect desktopPart(const QRect& screen, const QRect& desktop, const QSize& picture)
{
    if (desktop.isEmpty())
        return QRect();
    const qreal scaleX = qreal(picture.width()) / desktop.width();
    const qreal scaleY = qreal(picture.height()) / desktop.height();
    const QPointF offset = screen.topLeft() - desktop.topLeft();
    const QPoint topLeft(qRound(offset.x() * scaleX), qRound(offset.y() * scaleY));
    const QPoint end(qRound((offset.x() + screen.width()) * scaleX), qRound((offset.y() + screen.height()) * scaleY));
    return QRect(topLeft, end - QPoint(1, 1)).intersected(QRect(QPoint(), picture));
}

} // namespace CaptureGeometry
