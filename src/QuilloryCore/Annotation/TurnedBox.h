#pragma once

// A rectangle of some size centred on a point and turned about it (radians; in the y-down image
// space a positive angle turns clockwise on screen): the frame text and redaction boxes are
// hit-tested and given handles in.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

struct TurnedBox
{
    QPointF centre;
    // Width and height, never negative.
    QSizeF size;
    double rotation = 0;

    // The point in the box's own unturned frame, origin at the centre.
    QPointF localPoint(QPointF point) const;
    // The inverse: a point of the box's frame in image space.
    QPointF imagePoint(QPointF local) const;
    // Corners clockwise from the top left before turning (0 top left, 1 top right, 2 bottom right,
    // 3 bottom left); any index is taken modulo 4, so -1 is corner 3.
    QPointF corner(int index) const;
    // The upright rectangle enclosing the four turned corners.
    QRectF bounds() const;
    // Inside the box grown by padding on every side, edges included; never for NaN.
    bool contains(QPointF point, double padding) const;
};
