/*
 * Holds one effect with its text rectangles and brush stroke, and turns whichever are present into
 * paths.
 */
#include "RegionLayer.h"

#include <utility>

#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Geometry.h"

RegionLayer::RegionLayer(RegionEffect effect, std::vector<QRectF> rects, QList<QPointF> points, double width)
    : effect(effect), rects(std::move(rects)), points(std::move(points)), width(width)
{}

std::vector<QPainterPath> RegionLayer::areas() const
{
    // Positions are not fixed: without rectangles the stroke is element 0, and a layer with
    // neither gives an empty vector.
    std::vector<QPainterPath> areas;
    if (!rects.empty())
        areas.push_back(Geometry::path(rects));
    if (!points.empty())
        areas.push_back(BlurBrush::strokePath(points, width));
    return areas;
}

bool operator==(const RegionLayer& a, const RegionLayer& b)
{
    return a.id() == b.id() && a.effect == b.effect && Geometry::equal(a.rects, b.rects) &&
           Geometry::equal(a.points, b.points) && a.width == b.width;
}
