/*
 * Builds highlighter strokes and compares them by id as well as content.
 */
#include "HighlightLayer.h"

#include <utility>

#include "Geometry.h"

HighlightLayer::HighlightLayer(RGBA color, std::vector<QPointF> points, double width, double opacity)
    : color(color), points(std::move(points)), width(width), opacity(opacity)
{}

bool operator==(const HighlightLayer& a, const HighlightLayer& b)
{
    // Width and opacity must match exactly; only the points go through Geometry::equal.
    return a.id() == b.id() && a.color == b.color && Geometry::equal(a.points, b.points) &&
           a.width == b.width && a.opacity == b.opacity;
}
