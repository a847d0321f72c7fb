/*
 * Wraps QPainter so that its pen and brush act as separate stroke and fill state. The pen setters
 * all go through changePen, while the fills and stroke name the brush or the pen explicitly, so
 * filling a path draws no outline. Radial gradients bypass both and paint with their own brush.
 */
#include "Drawing.h"

#include "QuilloryCore/Geometry.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

namespace Drawing {

namespace {

// The painter exposes its pen read-only, so a copy is edited and set back; properties that change
// leaves alone keep their values.
template <typename Change> void changePen(QPainter& painter, Change change)
{
    QPen pen = painter.pen();
    change(pen);
    painter.setPen(pen);
}

} // namespace

QPainterPath windingPath()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    return path;
}

void setFillColor(QPainter& painter, const QColor& color)
{
    painter.setBrush(color);
}

void setStrokeColor(QPainter& painter, const QColor& color)
{
    changePen(painter, [&](QPen& pen) { pen.setColor(color); });
}

void setLineWidth(QPainter& painter, double width)
{
    changePen(painter, [&](QPen& pen) { pen.setWidthF(width); });
}

void setLineCap(QPainter& painter, Qt::PenCapStyle cap)
{
    changePen(painter, [&](QPen& pen) { pen.setCapStyle(cap); });
}

void setLineJoin(QPainter& painter, Qt::PenJoinStyle join)
{
    changePen(painter, [&](QPen& pen) { pen.setJoinStyle(join); });
}

void fill(QPainter& painter, const QPainterPath& path)
{
    // A copy, so the caller's path keeps its own fill rule.
    QPainterPath winding = path;
    winding.setFillRule(Qt::WindingFill);
    painter.fillPath(winding, painter.brush());
}

void fill(QPainter& painter, const QRectF& rect)
{
    if (Geometry::isEmpty(rect))
        return;
    painter.fillRect(Geometry::standardized(rect), painter.brush());
}

void stroke(QPainter& painter, const QPainterPath& path)
{
    painter.strokePath(path, painter.pen());
}

QGradientStops evenlySpread(const std::vector<QColor>& colors)
{
    QGradientStops stops;
    // At least 1, so a single colour gives 0 / 1 and not 0 / 0; three colours land at 0, 0.5 and
    // 1.
    const double last = double(std::max<std::size_t>(colors.size(), 2) - 1);
    for (std::size_t i = 0; i < colors.size(); ++i)
        stops.append({double(i) / last, colors[i]});
    return stops;
}

void drawRadialGradient(QPainter& painter, const QPointF& centre, double radius, const QGradientStops& stops)
{
    // Negated so that a NaN radius returns too.
    if (!(radius > 0))
        return;
    QRadialGradient gradient(centre, radius);
    gradient.setStops(stops);
    QPainterPath disc = windingPath();
    disc.addEllipse(centre, radius, radius);
    painter.fillPath(disc, gradient);
}

} // namespace Drawing
