/*
 * Works out an arrow's head from its two ends and width, then paints shaft and head from that
 * result; comparison takes in the id and every field.
 */
#include "ArrowLayer.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPolygonF>

#include "QuilloryCore/Geometry.h"

ArrowLayer::ArrowLayer(RGBA color, double lineWidth, QPointF start, QPointF end)
    : color(color), lineWidth(lineWidth), start(start), end(end)
{}

std::optional<ArrowLayer::Head> ArrowLayer::head(QPointF from, QPointF to, double width)
{
    const QPointF along = to - from;
    const double length = std::hypot(along.x(), along.y());
    // Written negated so that a NaN length is refused too; it also keeps the division below away
    // from zero.
    if (!(length > 0.5))
        return std::nullopt;
    const QPointF u = along / length;
    // Length 100 and width 2 give a head of 12, half as wide as 6.6; at length 10 the cap of 0.6
    // makes it 6.
    const double headLength = std::min(0.6 * length, std::max(12.0, 4 * width));
    const double halfWidth = 0.55 * headLength;
    const QPointF base = to - headLength * u;
    // The corners lie square to the shaft on either side of the base. The shaft ends inside the
    // head, past its base, so the two overlap.
    return Head{headLength,
                halfWidth,
                {QPointF(base.x() - halfWidth * u.y(), base.y() + halfWidth * u.x()),
                 QPointF(base.x() + halfWidth * u.y(), base.y() - halfWidth * u.x())},
                to - 0.7 * headLength * u,
                std::max(0.35 * width, 1.0)};
}

void ArrowLayer::draw(QPointF from, QPointF to, double width, const QColor& color, QPainter& painter)
{
    const std::optional<Head> arrowHead = head(from, to, width);
    if (!arrowHead)
        return;
    // The caller's pen and brush come back with restore.
    painter.save();
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, arrowHead->shaftEnd);
    painter.setPen(QPen(color, arrowHead->outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(color);
    painter.drawPolygon(QPolygonF{to, arrowHead->baseCorners[0], arrowHead->baseCorners[1]});
    painter.restore();
}

bool operator==(const ArrowLayer& a, const ArrowLayer& b)
{
    return a.id() == b.id() && a.color == b.color && a.lineWidth == b.lineWidth &&
           Geometry::equal(a.start, b.start) && Geometry::equal(a.end, b.end);
}
