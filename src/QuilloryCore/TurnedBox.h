#pragma once

// A rectangle of some size centred on a point and turned about it (radians; in the y-down image
// space a positive angle turns clockwise on screen): the frame text and redaction boxes are
// hit-tested and given handles in.

#include <QPointF>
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
    // Inside the box grown by padding on every side, edges included; never for NaN.
    bool contains(QPointF point, double padding) const;
};
