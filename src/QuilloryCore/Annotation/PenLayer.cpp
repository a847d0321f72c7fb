/*
 * Stores a stroke's colour, width and points; equality includes the id, so separately identified
 * strokes with identical points still differ.
 */
#include "PenLayer.h"

#include <utility>

#include "QuilloryCore/Geometry.h"

PenLayer::PenLayer(RGBA color, double lineWidth, QList<QPointF> points)
    : color(color), lineWidth(lineWidth), points(std::move(points))
{}

bool operator==(const PenLayer& a, const PenLayer& b)
{
    return a.id() == b.id() && a.color == b.color && a.lineWidth == b.lineWidth &&
           Geometry::equal(a.points, b.points);
}
