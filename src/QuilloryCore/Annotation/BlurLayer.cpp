/*
 * Builds a blur stroke and compares two by id, centre line and width, without any tolerance on the
 * width.
 */
#include "BlurLayer.h"

#include <utility>

#include "QuilloryCore/Geometry.h"

BlurLayer::BlurLayer(QList<QPointF> points, double width) : points(std::move(points)), width(width) {}

bool operator==(const BlurLayer& a, const BlurLayer& b)
{
    return a.id() == b.id() && Geometry::equal(a.points, b.points) && a.width == b.width;
}
