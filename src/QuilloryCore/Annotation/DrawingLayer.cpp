/*
 * Builds a drawing layer and compares two by id, encoded bytes and bounds, without decoding the
 * ink.
 */
#include "DrawingLayer.h"

#include <utility>

#include "QuilloryCore/Geometry.h"

DrawingLayer::DrawingLayer(QByteArray data, QRectF bounds) : data(std::move(data)), bounds(bounds) {}

bool operator==(const DrawingLayer& a, const DrawingLayer& b)
{
    return a.id() == b.id() && a.data == b.data && Geometry::equal(a.bounds, b.bounds);
}
