/*
 * Converts points between image space and a turned box's own frame. localPoint() and imagePoint()
 * are inverses; contains() tests in the box's frame, while corner() and bounds() work outwards to
 * the image.
 */
#include "TurnedBox.h"

#include <algorithm>
#include <cmath>

QPointF TurnedBox::localPoint(QPointF point) const
{
    const double c = std::cos(rotation), s = std::sin(rotation);
    const QPointF d = point - centre;
    // This turns by the negative angle: at a quarter turn, a point 10 below the centre becomes
    // (10, 0), and imagePoint() takes it back.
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

QPointF TurnedBox::corner(int index) const
{
    const double halfWidth = size.width() / 2, halfHeight = size.height() / 2;
    const QPointF offsets[4] = {{-halfWidth, -halfHeight},
                                {halfWidth, -halfHeight},
                                {halfWidth, halfHeight},
                                {-halfWidth, halfHeight}};
    return imagePoint(offsets[index & 3]);
}

QRectF TurnedBox::bounds() const
{
    const QPointF corners[4] = {corner(0), corner(1), corner(2), corner(3)};
    // The braces select the std::minmax overload that returns values; the two-argument one returns
    // references, which would dangle with temporaries.
    const auto [left, right] = std::minmax({corners[0].x(), corners[1].x(), corners[2].x(), corners[3].x()});
    const auto [top, bottom] = std::minmax({corners[0].y(), corners[1].y(), corners[2].y(), corners[3].y()});
    return QRectF(left, top, right - left, bottom - top);
}
