#pragma once

// Whether a click at a widget's pixel lands inside a circle of the widget, for buttons whose hit
// area is their circle rather than their rectangle. The pixel counts by its centre.

#include <QPoint>
#include <QRectF>

inline bool isInsideCircle(const QPoint& position, const QRectF& circle)
{
    const QPointF offset = QPointF(position) + QPointF(0.5, 0.5) - circle.center();
    return offset.x() * offset.x() + offset.y() * offset.y() <= circle.width() * circle.width() / 4;
}
