/*
 * Converts points between image space and a box's own frame by rotating about the centre, so that
 * containment becomes a comparison with half the width and height.
 */
#include "TurnedBox.h"

#include <cmath>

QPointF TurnedBox::localPoint(QPointF point) const
{
    const double c = std::cos(rotation), s = std::sin(rotation);
    // With a rotation of π/2, a point 10 below the centre becomes (10, 0).
    const QPointF d = point - centre;
    return QPointF(c * d.x() + s * d.y(), c * d.y() - s * d.x());
}

QPointF TurnedBox::imagePoint(QPointF local) const
{
    const double c = std::cos(rotation), s = std::sin(rotation);
    return centre + QPointF(c * local.x() - s * local.y(), s * local.x() + c * local.y());
}

bool TurnedBox::contains(QPointF point, double padding) const
{
    const QPointF local = localPoint(point);
    return std::abs(local.x()) <= size.width() / 2 + padding &&
           std::abs(local.y()) <= size.height() / 2 + padding;
}
