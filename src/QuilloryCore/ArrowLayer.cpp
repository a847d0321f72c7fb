/*
 * Builds an arrow layer and compares two by id, style and ends; swapping two different ends makes
 * them unequal.
 */
#include "ArrowLayer.h"

#include "Geometry.h"

ArrowLayer::ArrowLayer(RGBA color, double lineWidth, QPointF start, QPointF end)
    : color(color), lineWidth(lineWidth), start(start), end(end)
{}

bool operator==(const ArrowLayer& a, const ArrowLayer& b)
{
    return a.id() == b.id() && a.color == b.color && a.lineWidth == b.lineWidth &&
           Geometry::equal(a.start, b.start) && Geometry::equal(a.end, b.end);
}
