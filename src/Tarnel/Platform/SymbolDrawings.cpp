#include "SymbolDrawings.h"

#include <QPainterPathStroker>
#include <initializer_list>

namespace {

// The area a line of the given path covers, with round ends and joins.
QPainterPath stroked(const QPainterPath& line, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath line;
    for (const QPointF& point : points) {
        if (line.elementCount() == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
    }
    return line;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// One outline from overlapping pieces, so that a fill covers each pixel once.
QPainterPath united(std::initializer_list<QPainterPath> pieces)
{
    QPainterPath all;
    for (const QPainterPath& piece : pieces)
        all = all.united(piece);
    return all;
}

} // namespace

namespace SymbolDrawings {

qreal lineWidth(qreal side)
{
    constexpr qreal smallSizeLine = 1.5;
    return side < gridSide ? smallSizeLine * gridSide / side : 1.0;
}

QPainterPath paintPalette(qreal lineWidth)
{
    QPainterPath board;
    board.addEllipse(QRectF(1.5, 2, 13, 12));
    const QPainterPath outline = board.subtracted(circle({10.8, 10.4}, 1.7));
    return united({stroked(outline, lineWidth), circle({5, 6.2}, 1.25), circle({8.2, 4.8}, 1.25),
                   circle({11.3, 6.2}, 1.25), circle({4.6, 9.6}, 1.25)});
}

QPainterPath diagonalArrowsOut(qreal lineWidth)
{
    return united({stroked(polyline({{2.5, 7}, {2.5, 2.5}, {7, 2.5}}), lineWidth),
                   stroked(polyline({{2.5, 2.5}, {6.5, 6.5}}), lineWidth),
                   stroked(polyline({{13.5, 9}, {13.5, 13.5}, {9, 13.5}}), lineWidth),
                   stroked(polyline({{13.5, 13.5}, {9.5, 9.5}}), lineWidth)});
}

QPainterPath circleLeftHalfFilled(qreal lineWidth)
{
    const QRectF bounds(1.5, 1.5, 13, 13);
    QPainterPath ring;
    ring.addEllipse(bounds);
    QPainterPath leftHalf;
    leftHalf.moveTo(bounds.center().x(), bounds.top());
    leftHalf.arcTo(bounds, 90, 180);
    leftHalf.closeSubpath();
    return united({stroked(ring, lineWidth), leftHalf});
}

QPainterPath buttonRoundedTop(qreal lineWidth)
{
    constexpr qreal left = 1.5, right = 14.5, top = 4.5, bottom = 11.5, radius = 3.5;
    QPainterPath button;
    button.moveTo(left, bottom);
    button.lineTo(left, top + radius);
    button.arcTo(QRectF(left, top, 2 * radius, 2 * radius), 180, -90);
    button.lineTo(right - radius, top);
    button.arcTo(QRectF(right - 2 * radius, top, 2 * radius, 2 * radius), 90, -90);
    button.lineTo(right, bottom);
    button.closeSubpath();
    return stroked(button, lineWidth);
}

QPainterPath aspectRatio(qreal lineWidth)
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
    return united({stroked(frame, lineWidth),
                   stroked(polyline({{4.5, 8.5}, {4.5, 6.5}, {6.5, 6.5}}), lineWidth),
                   stroked(polyline({{11.5, 7.5}, {11.5, 9.5}, {9.5, 9.5}}), lineWidth)});
}

} // namespace SymbolDrawings
